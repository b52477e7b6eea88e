/*
 * Presents a card as a fixed pair of destinations, playback and wave-in, and maps numeric control
 * ids to ALSA elements. Read, GetValues and SetValues each begin with Rescan, so no element
 * pointer is kept between calls, and a volume id means a position in the current scan. kMuxId goes
 * to GetMux or SetMux, and ids from kFirstVolumeId up go to GetVolume or SetVolume by source
 * index. Open returns an object only with a loaded mixer, which the object owns and closes.
 */
#include "platform/mixer/AlsaControlTopology.h"

#include "common/Rounding.h"
#include "platform/mixer/SourceComponentType.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <strings.h>

namespace corbelle::platform {

namespace {

std::string ElementName(snd_mixer_elem_t* element) { return snd_mixer_selem_get_name(element); }

// Null is allowed, for a source without a volume element, and counts as one channel.
std::uint32_t Channels(snd_mixer_elem_t* element) {
  return element != nullptr && snd_mixer_selem_is_capture_mono(element) == 0 ? 2 : 1;
}

// The capture channels the element has, left first.
std::vector<snd_mixer_selem_channel_id_t> CaptureChannels(snd_mixer_elem_t* element) {
  std::vector<snd_mixer_selem_channel_id_t> channels;
  if (snd_mixer_selem_is_capture_mono(element) != 0) return {SND_MIXER_SCHN_MONO};
  for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
    const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
    if (snd_mixer_selem_has_capture_channel(element, channel) != 0) channels.push_back(channel);
  }
  return channels;
}

} // namespace

std::shared_ptr<AlsaControlTopology> AlsaControlTopology::Open(const std::string& control,
                                                               std::string productName,
                                                               MixerStatus& status) {
  snd_mixer_t* mixer = nullptr;
  // Both null returns below rely on this; only a fully loaded mixer changes it to kOk.
  status = Mixer::kError;
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  if (snd_mixer_attach(mixer, control.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    snd_mixer_close(mixer);
    return nullptr;
  }
  status = Mixer::kOk;
  return std::shared_ptr<AlsaControlTopology>(
      new AlsaControlTopology(mixer, std::move(productName)));
}

AlsaControlTopology::~AlsaControlTopology() { snd_mixer_close(mixer_); }

AlsaControlTopology::Scan AlsaControlTopology::Rescan() {
  // Takes in what other programs changed since the last call.
  snd_mixer_handle_events(mixer_);
  Scan scan;
  std::vector<snd_mixer_elem_t*> volumes;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e != nullptr;
       e = snd_mixer_elem_next(e)) {
    if (snd_mixer_selem_is_active(e) == 0) continue;
    // The first active capture enumeration wins; later ones are ignored.
    if (scan.sourceSwitch == nullptr && snd_mixer_selem_is_enum_capture(e) != 0)
      scan.sourceSwitch = e;
    if (snd_mixer_selem_has_capture_volume(e) != 0) volumes.push_back(e);
  }
  // Ignores case, so an item "mic" finds an element "Mic"; of several matches the first one ALSA
  // lists is taken.
  const auto volumeOf = [&volumes](const std::string& name) -> snd_mixer_elem_t* {
    for (snd_mixer_elem_t* e : volumes)
      if (strcasecmp(snd_mixer_selem_get_name(e), name.c_str()) == 0) return e;
    return nullptr;
  };
  if (scan.sourceSwitch == nullptr) {
    // Each element is its own source here, so volume is never null on this path.
    for (snd_mixer_elem_t* e : volumes)
      scan.sources.push_back({ElementName(e), e});
    return scan;
  }
  const int items = snd_mixer_selem_get_enum_items(scan.sourceSwitch);
  for (int i = 0; i < items; ++i) {
    char name[64] = {};
    snd_mixer_selem_get_enum_item_name(scan.sourceSwitch, static_cast<unsigned>(i), sizeof name,
                                       name);
    snd_mixer_elem_t* volume = volumeOf(name);
    // Several items may end up sharing the "Capture" element, and setting the volume of one then
    // changes the others. With neither element present volume stays null, and Read gives the
    // source no volume control.
    scan.sources.push_back({name, volume != nullptr ? volume : volumeOf("Capture")});
  }
  return scan;
}

MixerStatus AlsaControlTopology::Read(std::vector<Destination>& destinations) {
  const Scan scan = Rescan();
  Destination waveIn{{Mixer::kDstWaveIn, 2, "Capture", {}}, {}};
  const auto items =
      scan.sourceSwitch != nullptr ? static_cast<std::uint32_t>(scan.sources.size()) : 1u;
  // Listed even without a switch, so the wave-in line has a multiplexer in both cases.
  waveIn.line.controls.push_back({kMuxId, Mixer::kControlMux, items});
  for (std::uint32_t i = 0; i < scan.sources.size(); ++i) {
    const Source& source = scan.sources[i];
    Line line{SourceComponentType(source.name), Channels(source.volume), source.name, {}};
    // The id follows the source's position, not the count of volumes: if the second of three
    // sources has none, the ids are 0x100 and 0x102.
    if (source.volume != nullptr)
      line.controls.push_back({kFirstVolumeId + i, Mixer::kControlVolume, 0});
    waveIn.sources.push_back(line);
  }
  // Replaces whatever the caller's vector held; the playback destination comes first and has
  // neither controls nor sources.
  destinations = {{{Mixer::kDstSpeakers, 2, "Playback", {}}, {}}, waveIn};
  return Mixer::kOk;
}

MixerStatus AlsaControlTopology::GetValues(std::uint32_t controlId,
                                           std::span<std::uint32_t> values) {
  const Scan scan = Rescan();
  if (controlId == kMuxId) return GetMux(scan, values);
  const std::uint32_t line = controlId - kFirstVolumeId;
  // An id below kFirstVolumeId wraps around in the subtraction above, so the first test turns it
  // away. A source without a volume element has no control to read either.
  if (controlId < kFirstVolumeId || line >= scan.sources.size() ||
      scan.sources[line].volume == nullptr)
    return Mixer::kInvalidControl;
  return GetVolume(scan.sources[line].volume, values);
}

MixerStatus AlsaControlTopology::SetValues(std::uint32_t controlId,
                                           std::span<const std::uint32_t> values) {
  const Scan scan = Rescan();
  if (controlId == kMuxId) return SetMux(scan, values);
  const std::uint32_t line = controlId - kFirstVolumeId;
  if (controlId < kFirstVolumeId || line >= scan.sources.size() ||
      scan.sources[line].volume == nullptr)
    return Mixer::kInvalidControl;
  return SetVolume(scan.sources[line].volume, values);
}

MixerStatus AlsaControlTopology::GetMux(const Scan& scan, std::span<std::uint32_t> values) const {
  std::fill(values.begin(), values.end(), 0);
  if (scan.sourceSwitch == nullptr) {
    // The one item stands for what the card records; it is always chosen.
    if (!values.empty()) values[0] = 1;
    return Mixer::kOk;
  }
  unsigned item = 0;
  if (snd_mixer_selem_get_enum_item(scan.sourceSwitch, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0)
    return Mixer::kError;
  // The multiplexer runs backwards: with four sources, item 0 is entry 3 and item 3 is entry 0. An
  // item of 4 or more wraps around here, which the next line's first test catches before k is
  // used.
  const std::size_t k = scan.sources.size() - 1 - item;
  if (item < scan.sources.size() && k < values.size()) values[k] = 1;
  return Mixer::kOk;
}

MixerStatus AlsaControlTopology::SetMux(const Scan& scan,
                                        std::span<const std::uint32_t> values) const {
  if (scan.sourceSwitch == nullptr) return Mixer::kOk;
  // The size serves as the mark for no choice, since no index can equal it.
  std::size_t chosen = values.size();
  // The last entry set wins: {1, 0, 1, 0} with four sources gives chosen = 2 and so item 4 - 1 - 2
  // = 1. Entries past the sources are not looked at.
  for (std::size_t k = 0; k < values.size() && k < scan.sources.size(); ++k)
    if (values[k] != 0) chosen = k;
  // No item set: a switch always has one source, so the one it has stays.
  if (chosen == values.size()) return Mixer::kOk;
  const auto item = static_cast<unsigned>(scan.sources.size() - 1 - chosen);
  // The channels are set one by one, so an error partway leaves the earlier ones on the new item.
  for (snd_mixer_selem_channel_id_t channel : CaptureChannels(scan.sourceSwitch))
    if (snd_mixer_selem_set_enum_item(scan.sourceSwitch, channel, item) < 0) return Mixer::kError;
  return Mixer::kOk;
}

MixerStatus AlsaControlTopology::GetVolume(snd_mixer_elem_t* element,
                                           std::span<std::uint32_t> values) {
  long low = 0, high = 0;
  snd_mixer_selem_get_capture_volume_range(element, &low, &high);
  const auto channels = CaptureChannels(element);
  for (std::size_t c = 0; c < std::min(values.size(), channels.size()); ++c) {
    long raw = 0;
    if (snd_mixer_selem_get_capture_volume(element, channels[c], &raw) < 0) return Mixer::kError;
    // The distance from low is what gets scaled: in a range of -10..10, raw 5 gives 15 * 65535 /
    // 20 = 49151.25, stored as 49151. A range without width would divide by zero and gives 0.
    values[c] = high > low ? static_cast<std::uint32_t>(RoundHalfEven(
                                 static_cast<double>(raw - low) * Mixer::kVolumeMax / (high - low)))
                           : 0;
  }
  return Mixer::kOk;
}

MixerStatus AlsaControlTopology::SetVolume(snd_mixer_elem_t* element,
                                           std::span<const std::uint32_t> values) {
  if (values.empty()) return Mixer::kOk;
  long low = 0, high = 0;
  snd_mixer_selem_get_capture_volume_range(element, &low, &high);
  const auto channels = CaptureChannels(element);
  for (std::size_t c = 0; c < channels.size(); ++c) {
    // Channels past the last value repeat it, after the cut to the maximum: {50000, 70000} gives
    // 50000 on the first channel and 65535 on the others.
    const double value = std::min(values[std::min(c, values.size() - 1)], Mixer::kVolumeMax);
    // In a range of -10..10, 49151 * 20 / 65535 = 14.9999 rounds to 15 steps above low, which is
    // raw 5 again.
    const long raw =
        low + static_cast<long>(RoundHalfEven(value * (high - low) / Mixer::kVolumeMax));
    if (snd_mixer_selem_set_capture_volume(element, channels[c], raw) < 0) return Mixer::kError;
  }
  return Mixer::kOk;
}

} // namespace corbelle::platform
