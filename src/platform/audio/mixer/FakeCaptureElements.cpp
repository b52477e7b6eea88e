/*
 * Keeps capture elements in memory, in three parallel vectors indexed by element number: the
 * descriptions, the volumes and the switch items. Both Add methods append to all three, so that
 * one number fits each of them. The state is shared, so what a holder of Shared() changes shows up
 * in the next call here.
 */
#include "platform/audio/mixer/FakeCaptureElements.h"

#include <algorithm>

namespace corbelle::platform {

std::size_t FakeCaptureElements::AddVolume(const std::string& name, std::uint32_t channels) {
  state_->elements.push_back({name, true, channels, {}});
  state_->volumes.emplace_back(channels, 0);
  state_->items.push_back(0);
  return state_->elements.size() - 1;
}

std::size_t FakeCaptureElements::AddSwitch(const std::string& name,
                                           std::vector<std::string> items) {
  state_->elements.push_back({name, false, 1, std::move(items)});
  // A switch has no volume, but the empty entry keeps later elements' numbers in step.
  state_->volumes.emplace_back();
  state_->items.push_back(0);
  return state_->elements.size() - 1;
}

MixerStatus FakeCaptureElements::GetItem(std::size_t element, unsigned& item) {
  if (element >= state_->elements.size() || state_->elements[element].items.empty())
    return Mixer::kInvalidControl;
  item = state_->items[element];
  return Mixer::kOk;
}

MixerStatus FakeCaptureElements::SetItem(std::size_t element, unsigned item) {
  // An element without items has size 0, so this comparison also rejects volume elements.
  if (element >= state_->elements.size() || item >= state_->elements[element].items.size())
    return Mixer::kInvalidControl;
  state_->items[element] = item;
  return Mixer::kOk;
}

MixerStatus FakeCaptureElements::GetVolume(std::size_t element, std::span<std::uint32_t> values) {
  if (element >= state_->elements.size() || !state_->elements[element].hasVolume)
    return Mixer::kInvalidControl;
  const auto& volume = state_->volumes[element];
  // Values past the element's channels are left as the caller had them.
  std::copy_n(volume.begin(), std::min(values.size(), volume.size()), values.begin());
  return Mixer::kOk;
}

MixerStatus FakeCaptureElements::SetVolume(std::size_t element,
                                           std::span<const std::uint32_t> values) {
  if (element >= state_->elements.size() || !state_->elements[element].hasVolume)
    return Mixer::kInvalidControl;
  auto& volume = state_->volumes[element];
  // The last value given fills the remaining channels: {500} on two channels stores 500 and 500.
  // The empty check keeps values.size() - 1 from wrapping.
  for (std::size_t c = 0; c < volume.size() && !values.empty(); ++c)
    volume[c] = values[std::min(c, values.size() - 1)];
  return Mixer::kOk;
}

} // namespace corbelle::platform
