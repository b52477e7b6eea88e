#pragma once

#include "platform/alsa/AlsaDeviceList.h"
#include "platform/mixer/Mixer.h"

#include <map>
#include <memory>

struct _snd_mixer;

namespace corbelle::platform {

// The ALSA simple mixer on a capture device's control interface. A device without one (the
// system default, a sound server) opens a mixer that has no source lines.
class AlsaMixer final : public Mixer {
public:
  explicit AlsaMixer(std::shared_ptr<AlsaDeviceList> devices);
  ~AlsaMixer() override;
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

  MixerStatus Open(MixerHandle& handle, std::int32_t waveInDevice) override;
  MixerStatus Close(MixerHandle handle) override;

  // The simple-mixer elements of an open mixer: 0 for one without a control interface.
  std::size_t ElementCount(MixerHandle handle) const;

private:
  static MixerStatus Attach(_snd_mixer*& mixer, const std::string& control);

  std::shared_ptr<AlsaDeviceList> devices_;
  std::map<MixerHandle, _snd_mixer*> open_; // null: a mixer without a control interface
  MixerHandle nextHandle_ = 0x3000;
};

} // namespace corbelle::platform
