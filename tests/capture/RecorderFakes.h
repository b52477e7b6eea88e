/*
 * Gathers the fakes a recorder test needs behind shared pointers, so that what the test scripts or
 * inspects is the same object the recorder uses.
 */
#pragma once

#include "capture/WaveInRecorder.h"
#include "platform/audio/mixer/FakeMixer.h"
#include "platform/audio/wavein/FakeWaveIn.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/system/eventlog/FakeEventLog.h"

#include <memory>

namespace corbelle::test {

// The recorder's whole platform as fakes, kept for the test to script and inspect.
struct RecorderFakes {
  std::shared_ptr<platform::FakeWindowSystem> windows =
      std::make_shared<platform::FakeWindowSystem>();
  // Takes the window system declared above, so the order of these two members matters; both the
  // device and the recorder then work with one window system.
  std::shared_ptr<platform::FakeWaveIn> waveIn = std::make_shared<platform::FakeWaveIn>(
      windows, std::vector<std::string>{"Line In", "USB Microphone"});
  std::shared_ptr<platform::FakeMixer> mixer = std::make_shared<platform::FakeMixer>(2);
  std::shared_ptr<platform::FakeEventLog> eventLog = std::make_shared<platform::FakeEventLog>();
  std::shared_ptr<platform::FakeMessageBox> messageBox =
      std::make_shared<platform::FakeMessageBox>();

  WaveInRecorderPlatform Platform() const { return {waveIn, mixer, windows, eventLog, messageBox}; }
};

} // namespace corbelle::test
