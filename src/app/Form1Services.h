#pragma once

#include "app/TakesServices.h"
#include "engine/RecordingEngine.h"
#include "platform/desktop/chooser/Chooser.h"
#include "platform/desktop/filedialog/FileDialog.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/desktop/remote/RemoteBus.h"
#include "platform/desktop/shell/Shell.h"
#include "platform/desktop/statusicon/StatusIcon.h"
#include "platform/system/clock/Clock.h"
#include "platform/system/eventlog/EventLog.h"
#include "platform/system/file/FileSystem.h"
#include "platform/system/signals/StopSignals.h"
#include "settings/RememberedSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// What the main window works with: AppPlatform builds it from the real backends, tests from
// fakes. The engine keeps the machine awake while a take records, through the inhibitor its
// builder gave its take session.
struct Form1Services {
  std::unique_ptr<RecordingEngine> engine;
  std::shared_ptr<platform::MessageBox> messageBox;
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<platform::FileDialog> fileDialog;
  std::shared_ptr<platform::Chooser> chooser;
  std::shared_ptr<platform::FileSystem> files;
  std::function<void()> quit;
  // What the window remembers between runs.
  std::shared_ptr<RememberedSettings> settings;
  // Where takes without a chosen name go, and the save dialog opens, until the user chooses a
  // file elsewhere.
  std::string musicFolder;
  // The libraries the about box names, each with its version ("ALSA 1.2.8").
  std::vector<std::string> libraries;
  // What the recording options' times of day are read against.
  std::shared_ptr<platform::Clock> clock;
  // SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C on the terminal that started it):
  // the take is stopped as Stop does and the program quits. Without it they end it at once.
  std::shared_ptr<platform::StopSignals> stopSignals;
  // Where a warning goes while the program quits on such a request, when no one may answer a box.
  std::shared_ptr<platform::EventLog> eventLog;
  // The session bus, where the window serves its remote interface; none serves nothing.
  std::shared_ptr<platform::RemoteBus> remote;
  // Shown while a take records or waits, with its time; none shows nothing.
  std::shared_ptr<platform::StatusIcon> statusIcon;
  // What the takes window (File > Takes) plays, reads and deletes with; its folder and the file
  // being recorded come from the window. Without a folder the menu entry is disabled.
  TakesServices takes;
  std::string siteName;
  std::string siteUrl;
};

} // namespace corbelle
