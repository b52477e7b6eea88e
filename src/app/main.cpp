#include "app/AppPlatform.h"
#include "app/Form1.h"
#include "platform/file/PosixFileSystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#ifndef CORBELLE_SITE_NAME
#error "CORBELLE_SITE_NAME comes from the build settings"
#endif

int main(int argc, char* argv[]) {
  // Before the window: the display's shared buffers are files under the same limit.
  corbelle::platform::PosixFileSystem::FailWritesPastSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Corbelle");
  QApplication::setDesktopFileName("corbelle");
  QApplication::setWindowIcon(QIcon(":/corbelle.svg"));
  // The closing question is the last thing a user sees; the window itself decides when to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationVersion(CORBELLE_VERSION);

  QCommandLineParser options;
  options.setApplicationDescription("Records sound from an input of the computer into a file.");
  options.addHelpOption();
  options.addVersionOption();
  const QCommandLineOption reset(
      "reset-settings", "Start from the default settings, forgetting the remembered ones.");
  options.addOption(reset);
  options.process(app);

  auto services = corbelle::AppPlatform::Build();
  if (options.isSet(reset)) services.settings->Reset();
  services.siteName = CORBELLE_SITE_NAME;
  services.siteUrl = CORBELLE_SITE_URL;
  corbelle::Form1 form(std::move(services));
  form.show();
  return QApplication::exec();
}
