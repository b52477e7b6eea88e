#pragma once

#include "platform/mixer/TopologyMixer.h"
#include "platform/alsa/AlsaDeviceList.h"

#include <memory>

namespace corbelle::platform {

// The mixer of the sound-server device, and of the default device while it routes to the
// server: the server's sources through libpulse. Every other device is not this backend's, and
// opening it answers kBadDeviceId.
class PulseMixer final : public TopologyMixer {
public:
  explicit PulseMixer(std::shared_ptr<AlsaDeviceList> devices) : devices_(std::move(devices)) {}

protected:
  std::shared_ptr<MixerTopology> OpenTopology(std::int32_t waveInDevice,
                                              MixerStatus& status) override;

private:
  static bool DefaultRoutesToServer();

  std::shared_ptr<AlsaDeviceList> devices_;
};

} // namespace corbelle::platform
