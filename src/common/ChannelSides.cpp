#include "common/ChannelSides.h"

#include <algorithm>

namespace corbelle {

ChannelSide SideOf(std::size_t index, std::string_view name) {
  const auto has = [name](std::string_view word) { return name.find(word) != name.npos; };
  if (has("Left")) return ChannelSide::Left;
  if (has("Right")) return ChannelSide::Right;
  if (has("Center") || has("Mono") || has("Subwoofer")) return ChannelSide::Both;
  return index % 2 == 0 ? ChannelSide::Left : ChannelSide::Right;
}

std::array<float, 2> LoudestSides(std::span<const float> peaks,
                                  std::span<const std::string> names) {
  std::array<float, 2> sides{0.0f, 0.0f};
  for (std::size_t c = 0; c < peaks.size(); ++c) {
    const ChannelSide side = SideOf(c, c < names.size() ? std::string_view(names[c]) : "");
    if (side != ChannelSide::Right) sides[0] = std::max(sides[0], peaks[c]);
    if (side != ChannelSide::Left) sides[1] = std::max(sides[1], peaks[c]);
  }
  return sides;
}

} // namespace corbelle
