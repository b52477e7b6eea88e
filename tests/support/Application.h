#pragma once

#include <QApplication>

namespace corbelle::test {

// The one widget application of a test binary, made on first use and kept to the end, on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another (so a test binary run by hand draws
// nowhere too). A binary whose code shows no widget takes EnsureCoreApplication() instead.
QApplication& EnsureApplication();

} // namespace corbelle::test
