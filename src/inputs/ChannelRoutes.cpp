/*
 * Builds the route list once, input by input, with the channel count fixed beforehand when mixed
 * and growing when separate.
 */
#include "inputs/ChannelRoutes.h"

#include <algorithm>

namespace corbelle {

ChannelRoutes::ChannelRoutes(const std::vector<InputShape>& inputs, const JoinLayout& layout) {
  if (layout.mixed) {
    // At least one, since the folding below divides by it.
    channels_ = static_cast<std::size_t>(std::max(layout.channels, 1));
  }
  for (std::size_t input = 0; input < inputs.size(); ++input) {
    const auto own = static_cast<std::size_t>(inputs[input].channels);
    if (!layout.mixed) {
      for (std::size_t c = 0; c < own; ++c) {
        routes_.push_back({input, c, channels_ + c});
      }
      // Moves on only after the input's routes are listed: stereo then mono fills 0 and 1, then 2.
      channels_ += own;
    } else if (own >= channels_) {
      for (std::size_t c = 0; c < own; ++c) {
        routes_.push_back({input, c, c % channels_});
      }
    } else {
      for (std::size_t c = 0; c < channels_; ++c) {
        routes_.push_back({input, c % own, c});
      }
    }
  }
}

} // namespace corbelle
