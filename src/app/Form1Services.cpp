/*
 * Builds the set of services the main window runs on, using the Qt, syslog and recording classes,
 * and hands the caller the whole struct by value.
 */
#include "app/Form1Services.h"

#include "platform/eventlog/SyslogEventLog.h"
#include "platform/filedialog/QtFileDialog.h"
#include "platform/msgbox/QtMessageBox.h"
#include "platform/shell/QtShell.h"

#include <QCoreApplication>

namespace corbelle {

Form1Services Form1Services::Real() {
  Form1Services s;
  s.recorder = std::make_unique<WaveInRecorder>();
  s.encoder = std::make_unique<EncoderWAV>();
  s.messageBox = std::make_shared<platform::QtMessageBox>();
  s.eventLog = std::make_shared<platform::SyslogEventLog>();
  s.shell = std::make_shared<platform::QtShell>();
  s.fileDialog = std::make_shared<platform::QtFileDialog>();
  // Qt works this path out from the application object, so the QCoreApplication must exist before
  // this runs.
  s.programFolder = QCoreApplication::applicationDirPath().toStdString();
  s.quit = [] { QCoreApplication::quit(); };
  return s;
}

} // namespace corbelle
