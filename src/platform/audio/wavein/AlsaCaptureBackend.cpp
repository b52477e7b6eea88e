/*
 * Lists ALSA's capture devices and opens a chosen one by its address. A scan puts the default
 * device first, then walks the cards and adds those with a device that can capture; the reading
 * itself is left to AlsaCaptureStream.
 */
#include "platform/audio/wavein/AlsaCaptureBackend.h"

#include "platform/audio/wavein/AlsaCaptureStream.h"

#include <alsa/asoundlib.h>

namespace corbelle::platform {

namespace {

// Leaves in device the first PCM number that can capture. Starting from -1 asks ALSA for the first
// device, and -1 coming back ends the list.
bool HasCaptureDevice(snd_ctl_t* control, int& device) {
  snd_pcm_info_t* info = nullptr;
  snd_pcm_info_alloca(&info);
  device = -1;
  while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
    snd_pcm_info_set_device(info, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
    // The query fails for a device without a capture stream, such as one that only plays.
    if (snd_ctl_pcm_info(control, info) == 0) return true;
  }
  return false;
}

} // namespace

bool AlsaCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string&) {
  // Listed without being probed, so a scan succeeds even on a system without cards.
  devices.push_back(
      {"Default device", "default", CaptureDeviceKind::SystemDefault, "default", "default", 2, 0});
  AddCards(devices);
  return true;
}

void AlsaCaptureBackend::AddCards(std::vector<CaptureDevice>& devices) {
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    const std::string control = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    // A card that cannot be opened is passed over, and the scan goes on.
    if (snd_ctl_open(&ctl, control.c_str(), 0) != 0) continue;
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    int device = -1;
    if (snd_ctl_card_info(ctl, info) == 0 && HasCaptureDevice(ctl, device)) {
      // The card's id outlives its number, which changes as cards come and go.
      devices.push_back(
          {snd_ctl_card_info_get_name(info),
           std::string("card:") + snd_ctl_card_info_get_id(info) + "," + std::to_string(device),
           CaptureDeviceKind::Card, "plughw:" + std::to_string(card) + "," + std::to_string(device),
           control, 2, 0});
    }
    snd_ctl_close(ctl);
  }
}

WaveInStatus AlsaCaptureBackend::Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                                      std::shared_ptr<CaptureSink> sink,
                                      std::unique_ptr<CaptureStream>& stream) {
  return AlsaCaptureStream::Open(device.address, sampleSpec, std::move(sink), stream);
}

} // namespace corbelle::platform
