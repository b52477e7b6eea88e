#pragma once

#include "engine/TakeChoice.h"
#include "settings/RememberedChannels.h"

#include <cstddef>
#include <vector>

namespace corbelle {

// The Inputs dialog's choice, as remembered between runs: the next takes' further inputs after
// the main window's device and line, each by its device's and line's names with its gain, and
// whether the file holds them mixed or each input's channels in order. None records one input,
// as a take always has.
struct RememberedInputs {
  // With the first, as many inputs as a take has channels at most.
  static constexpr std::size_t kMaxFurther = RememberedChannels::kMaxCount - 1;
  static constexpr double kMinGainDb = -60, kMaxGainDb = 12;

  std::vector<TakeInput> also;
  bool mix = false;

  // The file's channels are the inputs' own, however many they have, not the window's count.
  bool Separate() const { return !also.empty() && !mix; }

  bool operator==(const RememberedInputs&) const = default;
};

} // namespace corbelle
