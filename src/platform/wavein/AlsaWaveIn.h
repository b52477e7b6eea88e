/*
 * Holds the open captures of the ALSA backend in a map from handle to owned device, with one mutex
 * for the map and the handle counter. Calls that take a handle reach their device through Find.
 */
#pragma once

#include "platform/alsa/AlsaDeviceList.h"
#include "platform/wavein/AlsaCaptureDevice.h"
#include "platform/wavein/WaveIn.h"

#include <map>
#include <memory>
#include <mutex>

namespace corbelle::platform {

// Wave input over ALSA capture: 16-bit little-endian interleaved PCM, one capture thread per
// open device.
class AlsaWaveIn final : public WaveIn {
public:
  AlsaWaveIn(std::shared_ptr<WindowSystem> windows, std::shared_ptr<AlsaDeviceList> devices);
  ~AlsaWaveIn() override;

  void RefreshDevices() override;
  std::int32_t DeviceCount() override;
  WaveInStatus GetDevCaps(std::int32_t device, WaveInCaps& caps) override;
  WaveInStatus Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                    WindowHandle callbackWindow) override;
  WaveInStatus Prepare(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus Unprepare(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus AddBuffer(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus Start(WaveInHandle handle) override;
  WaveInStatus Stop(WaveInHandle handle) override;
  WaveInStatus Reset(WaveInHandle handle) override;
  WaveInStatus Close(WaveInHandle handle) override;
  std::uint64_t FramesLost(WaveInHandle handle) const override;

private:
  AlsaCaptureDevice* Find(WaveInHandle handle) const;

  // Declared before open_, so it is released after the captures, which were given a reference to
  // the window system.
  std::shared_ptr<WindowSystem> windows_;
  std::shared_ptr<AlsaDeviceList> devices_;
  // Mutable because Find is const and still has to lock.
  mutable std::mutex mutex_;
  std::map<WaveInHandle, std::unique_ptr<AlsaCaptureDevice>> open_;
  // Starts above 0, which means no open device, and moves on after each successful Open.
  WaveInHandle nextHandle_ = 0x1000;
};

} // namespace corbelle::platform
