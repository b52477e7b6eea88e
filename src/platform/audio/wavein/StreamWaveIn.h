#pragma once

#include "platform/audio/wavein/CaptureDeviceList.h"
#include "platform/audio/wavein/CaptureQueue.h"
#include "platform/audio/wavein/WaveIn.h"
#include "platform/system/eventlog/EventLog.h"

#include <map>
#include <memory>
#include <mutex>

namespace corbelle::platform {

// Wave input over the capture backends: the devices of one list, each open one a backend's
// stream feeding a queue of the protocol.
class StreamWaveIn final : public WaveIn {
public:
  StreamWaveIn(std::shared_ptr<WindowSystem> windows, std::shared_ptr<CaptureDeviceList> devices,
               std::shared_ptr<EventLog> eventLog = nullptr);
  ~StreamWaveIn() override;

  void RefreshDevices() override;
  std::int32_t DeviceCount() override;
  WaveInStatus GetDevCaps(std::int32_t device, WaveInCaps& caps) override;
  std::vector<std::string> ChannelNames(std::int32_t device) override;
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
  std::vector<FrameLoss> Losses(WaveInHandle handle) const override;

  // The queue of an open device, for a fake backend that hands over whole blocks and for tests;
  // null for an unknown handle.
  std::shared_ptr<CaptureQueue> QueueOf(WaveInHandle handle) const;

private:
  struct Opened {
    std::shared_ptr<CaptureQueue> queue;
    std::unique_ptr<CaptureStream> stream;
  };

  Opened* Find(WaveInHandle handle) const;
  bool DeviceAt(std::int32_t device, CaptureDevice& found);

  std::shared_ptr<WindowSystem> windows_;
  std::shared_ptr<CaptureDeviceList> devices_;
  std::shared_ptr<EventLog> eventLog_;
  mutable std::mutex mutex_;
  std::map<WaveInHandle, std::unique_ptr<Opened>> open_;
  WaveInHandle nextHandle_ = 0x1000;
};

} // namespace corbelle::platform
