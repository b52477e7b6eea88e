/*
 * Gives a channel its side by the first matching word in its name, else by index: even ones left,
 * odd ones right.
 */
#include "common/ChannelSides.h"

namespace corbelle {

ChannelSide SideOf(std::size_t index, std::string_view name) {
  const auto has = [name](std::string_view word) { return name.find(word) != name.npos; };
  if (has("Left")) return ChannelSide::Left;
  if (has("Right")) return ChannelSide::Right;
  if (has("Center") || has("Mono") || has("Subwoofer")) return ChannelSide::Both;
  return index % 2 == 0 ? ChannelSide::Left : ChannelSide::Right;
}

} // namespace corbelle
