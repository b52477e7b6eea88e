/*
 * Sorts a take's channels into a left and a right index list once, at construction; Peak and
 * Describe then only walk the list of their side.
 */
#include "display/ChannelBars.h"

#include "common/ChannelSides.h"

#include <algorithm>

namespace corbelle {

ChannelBars::ChannelBars(std::vector<std::string> names) : names_(std::move(names)) {
  const std::size_t count = names_.size();
  if (count <= 2) {
    if (count == 0) return;
    // Names play no part here: one channel puts index 0 in both lists, two give 0 and 1.
    left_ = {0};
    right_ = {count - 1};
    return;
  }
  for (std::size_t c = 0; c < count; ++c) {
    const ChannelSide side = SideOf(c, names_[c]);
    // Both passes this test and the next, so a centre channel enters both lists.
    if (side != ChannelSide::Right) left_.push_back(c);
    if (side != ChannelSide::Left) right_.push_back(c);
  }
}

float ChannelBars::Peak(Side side, std::span<const float> peaks) const {
  float peak = 0.0f;
  for (const std::size_t c : Shown(side))
    if (c < peaks.size()) peak = std::max(peak, peaks[c]);
  return peak;
}

std::string ChannelBars::Describe(Side side) const {
  if (Shown(side).empty()) return "no channel";
  std::string text;
  for (const std::size_t c : Shown(side)) {
    if (!text.empty()) text += ", ";
    text += names_[c].empty() ? "Channel " + std::to_string(c + 1) : names_[c];
  }
  return text;
}

} // namespace corbelle
