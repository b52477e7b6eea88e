/*
 * Reads and sets the capture volumes and input switches of one ALSA control through its simple
 * mixer elements. Open yields an object that owns the mixer handle until its destructor closes it.
 * Scan lists the usable elements and remembers their handles in the same order; the getters and
 * setters take a position in that list. Scan must therefore run first, and a new scan can change
 * what a position means.
 */
#include "platform/audio/mixer/AlsaCaptureElements.h"

#include "common/Rounding.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace corbelle::platform {

namespace {

// The capture channels the element has, left first.
std::vector<snd_mixer_selem_channel_id_t> CaptureChannels(snd_mixer_elem_t* element) {
  std::vector<snd_mixer_selem_channel_id_t> channels;
  // A mono element is addressed through the single mono channel, so callers loop over it like over
  // any other.
  if (snd_mixer_selem_is_capture_mono(element) != 0) return {SND_MIXER_SCHN_MONO};
  for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
    if (snd_mixer_selem_has_capture_channel(element, channel) != 0) channels.push_back(channel);
  }
  return channels;
}

// Empty for an element that is no capture switch; Scan relies on that to tell the two apart. A
// negative count, ALSA's error, also gives an empty list.
std::vector<std::string> SwitchItems(snd_mixer_elem_t* element) {
  std::vector<std::string> items;
  if (snd_mixer_selem_is_enum_capture(element) == 0) return items;
  const int count = snd_mixer_selem_get_enum_items(element);
  for (int i = 0; i < count; ++i) {
    char name[64] = {};
    snd_mixer_selem_get_enum_item_name(element, static_cast<unsigned>(i), sizeof name, name);
    // Added even when the name could not be read, so that a position in the list stays equal to
    // ALSA's item number.
    items.emplace_back(name);
  }
  return items;
}

} // namespace

std::unique_ptr<AlsaCaptureElements> AlsaCaptureElements::Open(const std::string& control,
                                                               MixerStatus& status) {
  snd_mixer_t* mixer = nullptr;
  // Stands for each early return below; only a fully loaded mixer changes it to kOk.
  status = Mixer::kError;
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  if (snd_mixer_attach(mixer, control.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    // No object owns the handle yet, so it is closed here.
    snd_mixer_close(mixer);
    return nullptr;
  }
  status = Mixer::kOk;
  return std::unique_ptr<AlsaCaptureElements>(new AlsaCaptureElements(mixer));
}

AlsaCaptureElements::~AlsaCaptureElements() { snd_mixer_close(mixer_); }

std::vector<CaptureElements::Element> AlsaCaptureElements::Scan() {
  // Takes in what other programs changed since the last call.
  snd_mixer_handle_events(mixer_);
  // Handling events can remove elements, so the old pointers must not be used past this point.
  scanned_.clear();
  std::vector<Element> elements;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e != nullptr;
       e = snd_mixer_elem_next(e)) {
    if (snd_mixer_selem_is_active(e) == 0) continue;
    const bool volume = snd_mixer_selem_has_capture_volume(e) != 0;
    std::vector<std::string> items = SwitchItems(e);
    if (!volume && items.empty()) continue;
    // An element with more than two channels still reports 2, and one with only a switch reports
    // 1.
    const std::uint32_t channels = volume && snd_mixer_selem_is_capture_mono(e) == 0 ? 2 : 1;
    elements.push_back({snd_mixer_selem_get_name(e), volume, channels, std::move(items)});
    // Pushed together with the entry above; skipped elements go into neither list, which keeps the
    // positions equal.
    scanned_.push_back(e);
  }
  return elements;
}

snd_mixer_elem_t* AlsaCaptureElements::At(std::size_t element) const {
  return element < scanned_.size() ? scanned_[element] : nullptr;
}

MixerStatus AlsaCaptureElements::GetItem(std::size_t element, unsigned& item) {
  snd_mixer_elem_t* e = At(element);
  if (e == nullptr) return Mixer::kInvalidControl;
  // The front left channel speaks for the element, as SetItem gives all its channels the same
  // item.
  return snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0 ? Mixer::kError
                                                                                : Mixer::kOk;
}

MixerStatus AlsaCaptureElements::SetItem(std::size_t element, unsigned item) {
  snd_mixer_elem_t* e = At(element);
  if (e == nullptr) return Mixer::kInvalidControl;
  // A failure part way leaves the channels before it already switched.
  for (snd_mixer_selem_channel_id_t channel : CaptureChannels(e))
    if (snd_mixer_selem_set_enum_item(e, channel, item) < 0) return Mixer::kError;
  return Mixer::kOk;
}

MixerStatus AlsaCaptureElements::GetVolume(std::size_t element, std::span<std::uint32_t> values) {
  snd_mixer_elem_t* e = At(element);
  if (e == nullptr) return Mixer::kInvalidControl;
  long low = 0, high = 0;
  snd_mixer_selem_get_capture_volume_range(e, &low, &high);
  const auto channels = CaptureChannels(e);
  // Values beyond the element's channels are left as the caller had them.
  for (std::size_t c = 0; c < std::min(values.size(), channels.size()); ++c) {
    long raw = 0;
    if (snd_mixer_selem_get_capture_volume(e, channels[c], &raw) < 0) return Mixer::kError;
    // Scales the card's own range to 0..kVolumeMax: with low 10 and high 74, raw 42 is 32 of 64
    // steps, half of kVolumeMax. A range without width would divide by zero, so it reads as 0.
    values[c] = high > low ? static_cast<std::uint32_t>(RoundHalfEven(
                                 static_cast<double>(raw - low) * Mixer::kVolumeMax / (high - low)))
                           : 0;
  }
  return Mixer::kOk;
}

MixerStatus AlsaCaptureElements::SetVolume(std::size_t element,
                                           std::span<const std::uint32_t> values) {
  snd_mixer_elem_t* e = At(element);
  if (e == nullptr) return Mixer::kInvalidControl;
  // Also keeps values.size() - 1 below from wrapping around.
  if (values.empty()) return Mixer::kOk;
  long low = 0, high = 0;
  snd_mixer_selem_get_capture_volume_range(e, &low, &high);
  const auto channels = CaptureChannels(e);
  for (std::size_t c = 0; c < channels.size(); ++c) {
    // When there are fewer values than channels the last one repeats, so a single value sets both
    // sides of a stereo element. Larger values are capped at kVolumeMax.
    const double value = std::min(values[std::min(c, values.size() - 1)], Mixer::kVolumeMax);
    // The inverse of GetVolume: half of kVolumeMax on a range of 10 to 74 gives 10 + 32 = 42.
    const long raw =
        low + static_cast<long>(RoundHalfEven(value * (high - low) / Mixer::kVolumeMax));
    if (snd_mixer_selem_set_capture_volume(e, channels[c], raw) < 0) return Mixer::kError;
  }
  return Mixer::kOk;
}

} // namespace corbelle::platform
