#pragma once

#include <cstddef>
#include <string_view>

namespace corbelle {

// Which side a channel of a take is heard on, from the name its server gives its position
// ("Front Left", "Rear Right", "Front Center"); a channel whose name tells no side (numbered,
// "Auxiliary 2", or no name) is taken left and right in turn, as an interface's pairs of inputs.
enum class ChannelSide { Left, Right, Both };
ChannelSide SideOf(std::size_t index, std::string_view name);

} // namespace corbelle
