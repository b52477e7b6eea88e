/*
 * Turns a card's capture elements into a mixer tree and maps control ids back to those elements.
 * Read, GetValues and SetValues each begin with a fresh scan and resolve ids against it, so line
 * positions and element numbers are used only within the call that scanned them. Volume ids follow
 * line order, while the multiplexer's values run in reverse line order. The one thing remembered
 * between calls is the name of the chosen line, used when the card has no source switch.
 */
#include "platform/audio/mixer/CardTopology.h"

#include "platform/audio/mixer/SourceComponentType.h"

#include <algorithm>
#include <strings.h>

namespace corbelle::platform {

namespace {

constexpr std::uint32_t kMuxId = 1;
constexpr std::uint32_t kFirstVolumeId = 0x100;

} // namespace

// The first element with items becomes the source switch. Volume elements are collected before any
// source is built, because an item's volume may sit anywhere in the scan.
CardTopology::Scan CardTopology::Rescan() {
  const std::vector<CaptureElements::Element> elements = elements_->Scan();
  Scan scan;
  std::vector<std::size_t> volumes;
  for (std::size_t e = 0; e < elements.size(); ++e) {
    if (!scan.sourceSwitch && !elements[e].items.empty()) scan.sourceSwitch = e;
    if (elements[e].hasVolume) volumes.push_back(e);
  }
  // The item's own name is tried against all volumes before "Capture", ignoring case. With volumes
  // "Mic" and "Capture", the item "Line" gets the "Capture" element, so several lines can share
  // one volume.
  const auto source = [&](const std::string& name) {
    for (const std::string& wanted : {name, std::string("Capture")})
      for (const std::size_t e : volumes)
        if (strcasecmp(elements[e].name.c_str(), wanted.c_str()) == 0)
          return Source{name, e, elements[e].channels};
    return Source{name, std::nullopt, 1};
  };
  if (!scan.sourceSwitch) {
    for (const std::size_t e : volumes)
      scan.sources.push_back({elements[e].name, e, elements[e].channels});
    return scan;
  }
  // Sources keep the order of the items, so a line number is also the switch's item number; GetMux
  // and SetMux rely on that.
  for (const std::string& item : elements[*scan.sourceSwitch].items)
    scan.sources.push_back(source(item));
  return scan;
}

MixerStatus CardTopology::Read(std::vector<Destination>& destinations) {
  const Scan scan = Rescan();
  Destination waveIn{{Mixer::kDstWaveIn, 2, "Capture", {}}, {}};
  waveIn.line.controls.push_back(
      {kMuxId, Mixer::kControlMux, static_cast<std::uint32_t>(scan.sources.size())});
  for (std::uint32_t i = 0; i < scan.sources.size(); ++i) {
    const Source& source = scan.sources[i];
    Line line{SourceComponentType(source.name), source.channels, source.name, {}};
    if (source.volume) line.controls.push_back({kFirstVolumeId + i, Mixer::kControlVolume, 0});
    waveIn.sources.push_back(line);
  }
  destinations = {{{Mixer::kDstSpeakers, 2, "Playback", {}}, {}}, waveIn};
  return Mixer::kOk;
}

std::optional<std::size_t> CardTopology::VolumeOf(const Scan& scan, std::uint32_t controlId) const {
  // The subtraction wraps for ids below kFirstVolumeId; the next check rejects those before line
  // is used as an index.
  const std::uint32_t line = controlId - kFirstVolumeId;
  if (controlId < kFirstVolumeId || line >= scan.sources.size()) return std::nullopt;
  return scan.sources[line].volume;
}

MixerStatus CardTopology::GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) {
  const Scan scan = Rescan();
  if (controlId == kMuxId) return GetMux(scan, values);
  const auto element = VolumeOf(scan, controlId);
  return element ? elements_->GetVolume(*element, values) : Mixer::kInvalidControl;
}

MixerStatus CardTopology::SetValues(std::uint32_t controlId,
                                    std::span<const std::uint32_t> values) {
  const Scan scan = Rescan();
  if (controlId == kMuxId) return SetMux(scan, values);
  const auto element = VolumeOf(scan, controlId);
  if (!element) return Mixer::kInvalidControl;
  return values.empty() ? Mixer::kOk : elements_->SetVolume(*element, values);
}

std::size_t CardTopology::ChosenWithoutSwitch(const Scan& scan) const {
  for (const std::string& name : {chosen_, std::string("Capture")})
    for (std::size_t i = 0; i < scan.sources.size(); ++i)
      if (scan.sources[i].name == name) return i;
  return 0;
}

MixerStatus CardTopology::GetMux(const Scan& scan, std::span<std::uint32_t> values) {
  std::fill(values.begin(), values.end(), 0);
  if (scan.sources.empty()) return Mixer::kOk;
  std::size_t line = 0;
  if (scan.sourceSwitch) {
    unsigned item = 0;
    if (elements_->GetItem(*scan.sourceSwitch, item) != Mixer::kOk) return Mixer::kError;
    // An item past the scanned sources marks nothing; without this return the subtraction below
    // would wrap.
    if (item >= scan.sources.size()) return Mixer::kOk;
    line = item;
  } else {
    line = ChosenWithoutSwitch(scan);
  }
  const std::size_t k = scan.sources.size() - 1 - line;
  if (k < values.size()) values[k] = 1;
  return Mixer::kOk;
}

MixerStatus CardTopology::SetMux(const Scan& scan, std::span<const std::uint32_t> values) {
  std::size_t chosen = values.size();
  for (std::size_t k = 0; k < values.size() && k < scan.sources.size(); ++k)
    if (values[k] != 0) chosen = k;
  // No item set: a card always records from something, so what it has stays.
  if (chosen == values.size()) return Mixer::kOk;
  const std::size_t line = scan.sources.size() - 1 - chosen;
  if (!scan.sourceSwitch) {
    chosen_ = scan.sources[line].name;
    return Mixer::kOk;
  }
  return elements_->SetItem(*scan.sourceSwitch, static_cast<unsigned>(line));
}

} // namespace corbelle::platform
