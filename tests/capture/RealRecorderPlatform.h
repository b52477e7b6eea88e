#pragma once

#include "capture/WaveInRecorder.h"
#include "platform/alsa/AlsaDeviceList.h"
#include "platform/eventlog/SyslogEventLog.h"
#include "platform/mixer/AlsaMixer.h"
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
  return {std::make_shared<platform::AlsaWaveIn>(windows, devices),
          std::make_shared<platform::AlsaMixer>(devices), windows,
          std::make_shared<platform::SyslogEventLog>(), std::make_shared<platform::QtMessageBox>()};
}

} // namespace corbelle::test
