#pragma once

#include "inputs/InputShape.h"

#include <cstddef>
#include <vector>

namespace corbelle {

// Which channel of which input goes into which channel of the take, as one list both layouts
// share. Separate: every input channel to a channel of its own, the inputs in order. Mixed: an
// input of at least the take's channel count adds its channel k to channel k modulo the take's
// count (stereo to stereo, four channels folded onto two); a narrower one gives every channel
// of the take its channel c modulo its own count (mono to every channel).
class ChannelRoutes {
public:
  struct Route {
    std::size_t input, from, to;
  };

  ChannelRoutes(const std::vector<InputShape>& inputs, const JoinLayout& layout);

  std::size_t Channels() const { return channels_; }
  const std::vector<Route>& Routes() const { return routes_; }

private:
  std::size_t channels_ = 0;
  std::vector<Route> routes_;
};

} // namespace corbelle
