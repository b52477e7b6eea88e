#include "support/Application.h"

#include <cerrno>
#include <stdexcept>

namespace corbelle::test {

QApplication& EnsureApplication() {
  static int argc = 1;
  static char* argv[] = {program_invocation_name, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Qt keeps one application per process: one without widgets cannot become one with them.
  if (app == nullptr) throw std::logic_error("widgets need a QApplication, not a QCoreApplication");
  return *app;
}

} // namespace corbelle::test
