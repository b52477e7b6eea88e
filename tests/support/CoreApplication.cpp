/*
 * Returns the existing Qt application or makes one, with static arguments because Qt keeps
 * referring to them.
 */
#include "support/CoreApplication.h"

#include <cerrno>

namespace corbelle::test {

QCoreApplication& EnsureCoreApplication() {
  static int argc = 1;
  static char* argv[] = {program_invocation_name, nullptr};
  if (QCoreApplication* app = QCoreApplication::instance()) return *app;
  return *new QCoreApplication(argc, argv);
}

} // namespace corbelle::test
