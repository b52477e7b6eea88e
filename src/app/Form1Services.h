#pragma once

#include "engine/RecordingEngine.h"
#include "platform/chooser/Chooser.h"
#include "platform/file/FileSystem.h"
#include "platform/filedialog/FileDialog.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/shell/Shell.h"

#include <functional>
#include <memory>
#include <string>

namespace corbelle {

// What the main window works with: AppPlatform builds it from the real backends, tests from
// fakes.
struct Form1Services {
  std::unique_ptr<RecordingEngine> engine;
  std::shared_ptr<platform::MessageBox> messageBox;
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<platform::FileDialog> fileDialog;
  std::shared_ptr<platform::Chooser> chooser;
  std::shared_ptr<platform::FileSystem> files;
  // Where the save dialog opens before a folder was chosen: the program's folder if writable.
  std::string programFolder;
  std::function<void()> quit;
  std::string siteName;
  std::string siteUrl;
};

} // namespace corbelle
