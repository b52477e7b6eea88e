/*
 * Holds a mixer tree in memory, with the control values kept apart from it in a map keyed by
 * control id. AddSource extends both together, and Read hands out a copy of the tree, so callers
 * cannot change the original through it. GetValues and SetValues look only at the map: a control
 * exists for them when its id has an entry there.
 */
#include "platform/audio/mixer/FakeTopology.h"

#include <algorithm>

namespace corbelle::platform {

FakeTopology::FakeTopology() {
  destinations_.push_back({{Mixer::kDstSpeakers, 2, "Playback", {}}, {}});
  destinations_.push_back(
      {{Mixer::kDstWaveIn, 2, "Recording", {{kMuxId, Mixer::kControlMux, 0}}}, {}});
  values_[kMuxId] = {};
}

// Searches by component type because PutWaveInFirst changes the positions. Gives null after
// RemoveWaveIn, so AddSource and RemoveMux must come before that call.
FakeTopology::Destination* FakeTopology::WaveIn() {
  for (Destination& destination : destinations_)
    if (destination.line.componentType == Mixer::kDstWaveIn) return &destination;
  return nullptr;
}

std::uint32_t FakeTopology::AddSource(const std::string& name, std::uint32_t componentType,
                                      std::uint32_t channels, bool withVolume) {
  Destination& waveIn = *WaveIn();
  const auto line = static_cast<std::uint32_t>(waveIn.sources.size());
  Line source{componentType, channels, name, {}};
  if (withVolume) {
    source.controls.push_back({VolumeId(line), Mixer::kControlVolume, 0});
    values_[VolumeId(line)].assign(channels, 0);
  }
  waveIn.sources.push_back(source);
  // The multiplexer's item count and its values grow with each source; the new value starts at 0,
  // so adding a source does not select it.
  for (MixerControl& control : waveIn.line.controls)
    if (control.controlId == kMuxId) control.multipleItems = line + 1;
  values_[kMuxId].resize(line + 1, 0);
  return line;
}

void FakeTopology::PutWaveInFirst() { std::swap(destinations_[0], destinations_[1]); }

void FakeTopology::RemoveWaveIn() {
  std::erase_if(destinations_, [](const Destination& destination) {
    return destination.line.componentType == Mixer::kDstWaveIn;
  });
}

// Dropping the values as well makes GetValues and SetValues answer kInvalidControl for the
// multiplexer.
void FakeTopology::RemoveMux() {
  WaveIn()->line.controls.clear();
  values_.erase(kMuxId);
}

MixerStatus FakeTopology::Read(std::vector<Destination>& destinations) {
  // Lets a test see through ReadCount how often the tree was asked for.
  ++reads_;
  destinations = destinations_;
  return Mixer::kOk;
}

MixerStatus FakeTopology::GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) {
  const auto it = values_.find(controlId);
  if (it == values_.end()) return Mixer::kInvalidControl;
  std::copy_n(it->second.begin(), std::min(values.size(), it->second.size()), values.begin());
  return Mixer::kOk;
}

MixerStatus FakeTopology::SetValues(std::uint32_t controlId,
                                    std::span<const std::uint32_t> values) {
  const auto it = values_.find(controlId);
  if (it == values_.end()) return Mixer::kInvalidControl;
  // Missing values repeat the last one given, for the multiplexer too: {1} over three items sets
  // all three. An empty span changes nothing and still succeeds.
  for (std::size_t k = 0; k < it->second.size() && !values.empty(); ++k)
    it->second[k] = values[std::min(k, values.size() - 1)];
  return Mixer::kOk;
}

} // namespace corbelle::platform
