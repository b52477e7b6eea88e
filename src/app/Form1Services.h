#pragma once

#include "capture/WaveInRecorder.h"
#include "encoder/EncoderWAV.h"
#include "platform/eventlog/EventLog.h"
#include "platform/filedialog/FileDialog.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/shell/Shell.h"

#include <functional>
#include <memory>
#include <string>

namespace corbelle {

// What the main window works with; tests hand it fakes.
struct Form1Services {
  std::unique_ptr<WaveInRecorder> recorder;
  std::unique_ptr<EncoderWAV> encoder;
  std::shared_ptr<platform::MessageBox> messageBox;
  std::shared_ptr<platform::EventLog> eventLog;
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<platform::FileDialog> fileDialog;
  std::string programFolder;
  std::function<void()> quit;
  std::string siteName;
  std::string siteUrl;

  // ALSA capture, the WAV encoder on disk, Qt's boxes and dialogs, syslog, the desktop's
  // browser.
  static Form1Services Real();
};

} // namespace corbelle
