#pragma once

#include "platform/audio/mixer/TopologyMixer.h"
#include "platform/audio/wavein/CaptureDeviceList.h"

#include <memory>

namespace corbelle::platform {

// The mixers of the listed capture devices through their ALSA control interfaces. The default
// device gets the default control interface where there is one; a device without any (the null
// device, a sound server's device whose own mixer failed) opens a mixer that has no source
// lines.
class AlsaMixer final : public TopologyMixer {
public:
  explicit AlsaMixer(std::shared_ptr<CaptureDeviceList> devices) : devices_(std::move(devices)) {}

protected:
  std::shared_ptr<MixerTopology> OpenTopology(std::int32_t waveInDevice,
                                              MixerStatus& status) override;

private:
  std::shared_ptr<CaptureDeviceList> devices_;
};

} // namespace corbelle::platform
