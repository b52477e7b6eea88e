#pragma once

#include "platform/audio/mixer/TopologyMixer.h"
#include "platform/audio/wavein/CaptureDeviceList.h"
#include "platform/audio/wavein/ServerSource.h"

#include <memory>

namespace corbelle::platform {

// The mixer of the sound server's device: the server's sources through libpulse (which
// PipeWire's server speaks as well), the chosen one kept in source for the capture to record.
// Every other device is not this backend's, and opening it answers kBadDeviceId.
class PulseMixer final : public TopologyMixer {
public:
  PulseMixer(std::shared_ptr<CaptureDeviceList> devices, std::shared_ptr<ServerSource> source)
      : devices_(std::move(devices)), source_(std::move(source)) {}

protected:
  std::shared_ptr<MixerTopology> OpenTopology(std::int32_t waveInDevice,
                                              MixerStatus& status) override;

private:
  std::shared_ptr<CaptureDeviceList> devices_;
  std::shared_ptr<ServerSource> source_;
};

} // namespace corbelle::platform
