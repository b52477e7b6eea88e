/*
 * Builds the list of capture devices from ALSA and caches it. Rescan starts with the default
 * entry, lets AddSoundServer and AddCards append theirs, and stores the result under the mutex;
 * Devices returns the stored list, scanning first if there is none. The server is listed only if
 * it can be opened for capture, a card only if one of its devices reports a capture stream, and a
 * card contributes at most one entry.
 */
#include "platform/alsa/AlsaDeviceList.h"

#include <alsa/asoundlib.h>

#include <memory>

namespace corbelle::platform {

namespace {

constexpr const char* kServerPcm = "pulse";

// The description that the sound server's configuration gives its device, if any.
std::string ServerDescription() {
  std::string description = "Sound server";
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) != 0) return description;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    // ALSA allocates the hint strings with malloc and leaves them to the caller, hence std::free
    // as the deleter.
    std::unique_ptr<char, decltype(&std::free)> name(snd_device_name_get_hint(*hint, "NAME"),
                                                     &std::free);
    if (!name || std::string(name.get()) != kServerPcm) continue;
    std::unique_ptr<char, decltype(&std::free)> desc(snd_device_name_get_hint(*hint, "DESC"),
                                                     &std::free);
    if (desc) description = desc.get();
  }
  snd_device_name_free_hint(hints);
  return description;
}

// ALSA prints every failed open; a sound server that does not run is an expected answer here.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool HasCaptureDevice(snd_ctl_t* control, int& device) {
  snd_pcm_info_t* info = nullptr;
  snd_pcm_info_alloca(&info);
  // Starting from -1 asks ALSA for the first device; it sets -1 again after the last one, which
  // ends the loop.
  device = -1;
  while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
    snd_pcm_info_set_device(info, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(info, 0);
    snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
    if (snd_ctl_pcm_info(control, info) == 0) return true;
  }
  return false;
}

} // namespace

std::vector<AlsaDeviceList::Device> AlsaDeviceList::Rescan() {
  std::vector<Device> devices{{"Default device", "default", "", "default"}};
  AddSoundServer(devices);
  AddCards(devices);
  // The lock covers only the publishing, so slow probing does not hold up a thread reading the
  // cached list. If two scans overlap, the later one to get here wins.
  std::lock_guard lock(mutex_);
  devices_ = devices;
  scanned_ = true;
  return devices;
}

std::vector<AlsaDeviceList::Device> AlsaDeviceList::Devices() {
  {
    std::lock_guard lock(mutex_);
    if (scanned_) return devices_;
  }
  // The lock is released by now; Rescan takes the same non-recursive mutex and would otherwise
  // deadlock.
  return Rescan();
}

void AlsaDeviceList::AddSoundServer(std::vector<Device>& devices) {
  // Opening is the only sure sign that a server answers.
  snd_pcm_t* pcm = nullptr;
  snd_lib_error_set_handler(&IgnoreAlsaError);
  const int opened = snd_pcm_open(&pcm, kServerPcm, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  // Null reinstates ALSA's default handler, so later errors are printed again.
  snd_lib_error_set_handler(nullptr);
  if (opened != 0) return;
  snd_pcm_close(pcm);
  devices.push_back({ServerDescription(), kServerPcm, "", kServerPcm});
}

void AlsaDeviceList::AddCards(std::vector<Device>& devices) {
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    const std::string control = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, control.c_str(), 0) != 0) continue;
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    int device = -1;
    if (snd_ctl_card_info(ctl, info) == 0 && HasCaptureDevice(ctl, device)) {
      // The card's id outlives its number, which changes as cards come and go.
      devices.push_back({snd_ctl_card_info_get_name(info),
                         "plughw:" + std::to_string(card) + "," + std::to_string(device), control,
                         std::string("card:") + snd_ctl_card_info_get_id(info) + "," +
                             std::to_string(device)});
    }
    snd_ctl_close(ctl);
  }
}

} // namespace corbelle::platform
