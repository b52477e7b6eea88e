/*
 * Makes a recorder usable without arguments by passing the delegated constructor the ALSA, Qt and
 * syslog implementations of its platform interfaces.
 */
#include "capture/WaveInRecorder.h"

#include "platform/eventlog/SyslogEventLog.h"
#include "platform/mixer/AlsaMixer.h"
#include "platform/msgbox/QtMessageBox.h"
#include "platform/wavein/AlsaDeviceList.h"
#include "platform/wavein/AlsaWaveIn.h"
#include "platform/window/QtWindowSystem.h"

namespace corbelle {

namespace {

WaveInRecorderPlatform RealPlatform() {
  // Wave input shares its window system with the recorder and its device list with the mixer, so
  // each pair works on one object.
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto devices = std::make_shared<platform::AlsaDeviceList>();
  return {std::make_shared<platform::AlsaWaveIn>(windows, devices),
          std::make_shared<platform::AlsaMixer>(devices), windows,
          std::make_shared<platform::SyslogEventLog>(), std::make_shared<platform::QtMessageBox>()};
}

} // namespace

WaveInRecorder::WaveInRecorder() : WaveInRecorder(RealPlatform()) {}

} // namespace corbelle
