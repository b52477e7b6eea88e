#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace corbelle {

// Which side a channel of a take is heard on, from the name its server gives its position
// ("Front Left", "Rear Right", "Front Center"); a channel whose name tells no side (numbered,
// "Auxiliary 2", or no name) is taken left and right in turn, as an interface's pairs of inputs.
enum class ChannelSide { Left, Right, Both };
ChannelSide SideOf(std::size_t index, std::string_view name);

// The loudest of the left and of the right channels of peaks (full scale 1.0): what two level
// bars show of a take of more than two channels. names may be fewer than the peaks.
std::array<float, 2> LoudestSides(std::span<const float> peaks, std::span<const std::string> names);

} // namespace corbelle
