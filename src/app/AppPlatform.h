#pragma once

#include "app/Form1Services.h"

namespace corbelle {

// The program's composition root: each Linux backend is built here once and handed on through
// constructors, so the recorder and the main window share one message box and one window
// system. Nothing else in the program names a backend.
class AppPlatform {
public:
  // Everything the main window works with, the recorder and encoder included. Called once, with
  // the application object alive: the message window, boxes and dialogs are Qt's.
  static Form1Services Build();
  // The session bus, for the window's remote interface and the commands sent to it; connected at
  // its first use.
  static std::shared_ptr<platform::RemoteBus> Remote();
};

} // namespace corbelle
