#pragma once

#include "capture/WaveInRecorder.h"
#include "platform/audio/wavein/SystemCapture.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/window/QtWindowSystem.h"
#include "platform/system/eventlog/SyslogEventLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace corbelle::test {

// The recorder's platform as the program builds it, for tests of real capture: ALSA devices and
// the program's mixer, Qt's event loop for the message window, syslog. Only the message box is
// not the program's: a box the recorder shows is a failure of the test, reported at once with its
// text, where a real one would wait for a click nobody makes.
inline WaveInRecorderPlatform RealRecorderPlatform() {
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto eventLog = std::make_shared<platform::SyslogEventLog>();
  auto boxes = std::make_shared<platform::FakeMessageBox>();
  boxes->OnShow([](const platform::FakeMessageBox::Shown& shown) {
    ADD_FAILURE() << "the recorder showed a box: " << shown.title << ": " << shown.text;
  });
  auto capture = platform::MakeSystemCapture(windows, eventLog);
  return {capture.waveIn, capture.mixer, windows, eventLog, boxes};
}

} // namespace corbelle::test
