#include "platform/mixer/PulseMixer.h"

#include "platform/mixer/PulseTopology.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace corbelle::platform {

namespace {

constexpr const char* kServerPcm = "pulse";

} // namespace

std::shared_ptr<MixerTopology> PulseMixer::OpenTopology(std::int32_t waveInDevice,
                                                        MixerStatus& status) {
  status = kBadDeviceId;
  const auto devices = devices_->Devices();
  if (waveInDevice < 0 || waveInDevice >= static_cast<std::int32_t>(devices.size())) return nullptr;
  const AlsaDeviceList::Device& device = devices[static_cast<std::size_t>(waveInDevice)];
  const bool serverListed = std::any_of(devices.begin(), devices.end(),
                                        [](const auto& d) { return d.pcm == kServerPcm; });
  const bool mine = device.pcm == kServerPcm ||
                    (device.pcm == "default" && serverListed && DefaultRoutesToServer());
  if (!mine) return nullptr;
  return PulseTopology::Connect(device.name, status);
}

// The default device goes to the sound server when ALSA's configuration makes it a plugin that
// talks to one, as it does while a server runs.
bool PulseMixer::DefaultRoutesToServer() {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) != 0) return false;
  const bool plugin = snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
  snd_pcm_close(pcm);
  return plugin;
}

} // namespace corbelle::platform
