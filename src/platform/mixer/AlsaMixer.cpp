/*
 * Opens ALSA simple mixers for capture devices by index and hands out numeric handles for them.
 * The map owns each mixer until Close or the destructor closes it.
 */
#include "platform/mixer/AlsaMixer.h"

#include <alsa/asoundlib.h>

namespace corbelle::platform {

AlsaMixer::AlsaMixer(std::shared_ptr<AlsaDeviceList> devices) : devices_(std::move(devices)) {}

AlsaMixer::~AlsaMixer() {
  for (const auto& [handle, mixer] : open_)
    if (mixer != nullptr) snd_mixer_close(mixer);
}

MixerStatus AlsaMixer::Open(MixerHandle& handle, std::int32_t waveInDevice) {
  const auto devices = devices_->Devices();
  if (waveInDevice < 0 || waveInDevice >= static_cast<std::int32_t>(devices.size()))
    return kBadDeviceId;
  const std::string& control = devices[static_cast<std::size_t>(waveInDevice)].control;
  snd_mixer_t* mixer = nullptr;
  // Without a control name the mixer stays null but still gets a valid handle, which is why the
  // other methods test for null.
  if (!control.empty()) {
    // Attaching comes before the handle is assigned, so a failure leaves the caller's handle
    // untouched.
    const MixerStatus status = Attach(mixer, control);
    if (status != kOk) return status;
  }
  handle = nextHandle_++;
  open_.emplace(handle, mixer);
  return kOk;
}

MixerStatus AlsaMixer::Attach(snd_mixer_t*& mixer, const std::string& control) {
  if (snd_mixer_open(&mixer, 0) < 0) return kError;
  // The mixer is already open here, so a failure in any of these steps must close it.
  if (snd_mixer_attach(mixer, control.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    snd_mixer_close(mixer);
    mixer = nullptr;
    return kError;
  }
  return kOk;
}

MixerStatus AlsaMixer::Close(MixerHandle handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) return kInvalidHandle;
  if (it->second != nullptr) snd_mixer_close(it->second);
  open_.erase(it);
  return kOk;
}

std::size_t AlsaMixer::ElementCount(MixerHandle handle) const {
  const auto it = open_.find(handle);
  return it == open_.end() || it->second == nullptr ? 0 : snd_mixer_get_count(it->second);
}

} // namespace corbelle::platform
