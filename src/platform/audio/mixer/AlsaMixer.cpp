#include "platform/audio/mixer/AlsaMixer.h"

#include "platform/audio/mixer/AlsaCaptureElements.h"
#include "platform/audio/mixer/CardTopology.h"
#include "platform/audio/mixer/EmptyTopology.h"

namespace corbelle::platform {

std::shared_ptr<MixerTopology> AlsaMixer::OpenTopology(std::int32_t waveInDevice,
                                                       MixerStatus& status) {
  const auto devices = devices_->Devices();
  if (waveInDevice < 0 || waveInDevice >= static_cast<std::int32_t>(devices.size())) {
    status = kBadDeviceId;
    return nullptr;
  }
  const CaptureDevice& device = devices[static_cast<std::size_t>(waveInDevice)];
  const bool isDefault = device.kind == CaptureDeviceKind::SystemDefault;
  // The null device has no controls; nor has a sound server's device whose own mixer could not
  // be reached: it still records its default source.
  const std::string control =
      device.kind == CaptureDeviceKind::Card || isDefault ? device.control : "";
  if (!control.empty()) {
    if (auto elements = AlsaCaptureElements::Open(control, status))
      return std::make_shared<CardTopology>(std::move(elements), device.name);
    // The default device may route to something without controls; a card must have them.
    if (!isDefault) return nullptr;
  }
  status = kOk;
  return std::make_shared<EmptyTopology>(device.name);
}

} // namespace corbelle::platform
