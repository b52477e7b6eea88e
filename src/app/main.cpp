#include "app/AppPlatform.h"
#include "app/Form1.h"
#include "platform/file/PosixFileSystem.h"

#include <QApplication>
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

  auto services = corbelle::AppPlatform::Build();
  services.siteName = CORBELLE_SITE_NAME;
  services.siteUrl = CORBELLE_SITE_URL;
  corbelle::Form1 form(std::move(services));
  form.show();
  return QApplication::exec();
}
