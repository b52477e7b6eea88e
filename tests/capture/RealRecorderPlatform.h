#pragma once

#include "capture/WaveInRecorder.h"
#include "platform/alsa/AlsaDeviceList.h"
#include "platform/eventlog/SyslogEventLog.h"
#include "platform/mixer/AlsaMixer.h"
#include "platform/mixer/MixerChain.h"
#include "platform/mixer/PulseMixer.h"
#include "platform/msgbox/QtMessageBox.h"
#include "platform/wavein/AlsaWaveIn.h"
#include "platform/window/QtWindowSystem.h"

#include <memory>

namespace corbelle::test {

// The recorder's platform as the program builds it, for tests of real capture: ALSA devices,
// Qt's event loop for the message window, syslog and Qt's message boxes.
inline WaveInRecorderPlatform RealRecorderPlatform() {
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto devices = std::make_shared<platform::AlsaDeviceList>();
  auto eventLog = std::make_shared<platform::SyslogEventLog>();
  // The sound server's mixer first: it owns the inputs wherever one runs.
  auto mixer = std::make_shared<platform::MixerChain>(
      std::vector<platform::MixerChain::Backend>{
          {"sound server", std::make_shared<platform::PulseMixer>(devices)},
          {"ALSA", std::make_shared<platform::AlsaMixer>(devices)}},
      eventLog);
  return {std::make_shared<platform::AlsaWaveIn>(windows, devices), mixer, windows, eventLog,
          std::make_shared<platform::QtMessageBox>()};
}

} // namespace corbelle::test
