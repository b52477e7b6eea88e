/*
 * Connects to the sound server when the device number, a position in the capture device list, is
 * that of a server entry.
 */
#include "platform/audio/mixer/PulseMixer.h"

#include "platform/audio/mixer/PulseTopology.h"

namespace corbelle::platform {

std::shared_ptr<MixerTopology> PulseMixer::OpenTopology(std::int32_t waveInDevice,
                                                        MixerStatus& status) {
  // Stands for both early returns below, and MixerChain passes it over without logging; Connect
  // sets its own status.
  status = kBadDeviceId;
  const auto devices = devices_->Devices();
  if (waveInDevice < 0 || waveInDevice >= static_cast<std::int32_t>(devices.size())) return nullptr;
  const CaptureDevice& device = devices[static_cast<std::size_t>(waveInDevice)];
  if (device.kind != CaptureDeviceKind::Server) return nullptr;
  return PulseTopology::Connect(device.name, source_, status);
}

} // namespace corbelle::platform
