#pragma once

#include "platform/audio/playback/PlaybackOutput.h"
#include "platform/codecs/decoder/SoundDecoder.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/desktop/shell/Shell.h"
#include "platform/system/folder/Folder.h"
#include "platform/system/settings/Settings.h"
#include "platform/system/trash/Trash.h"

#include <functional>
#include <memory>
#include <string>

namespace corbelle {

// What the takes window works with: AppPlatform builds it from the real backends, tests from
// fakes.
struct TakesServices {
  std::shared_ptr<platform::Folder> folder;
  std::shared_ptr<platform::SoundDecoder> decoder;
  std::shared_ptr<platform::Trash> trash;
  std::shared_ptr<platform::PlaybackOutput> playback;
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<platform::MessageBox> messageBox;
  // Where the window's size and place are kept.
  std::shared_ptr<platform::Settings> store;
  // The recordings folder now, and the file being recorded ("" while none is).
  std::function<std::string()> recordingsFolder;
  std::function<std::string()> recordingFile;
};

} // namespace corbelle
