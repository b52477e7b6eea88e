#pragma once

#include <QCoreApplication>

namespace corbelle::test {

// The one application object of a test binary, made on first use and kept to the end: Qt's event
// loop alone, for tests of code that posts and delivers events but shows no widget. A binary
// that shows widgets takes EnsureApplication() (support/Application.h) instead.
QCoreApplication& EnsureCoreApplication();

} // namespace corbelle::test
