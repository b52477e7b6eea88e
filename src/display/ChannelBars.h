#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// Which of a take's channels each of the window's two level bars shows. Mono drives both bars
// and stereo one each, as they always have; with more channels each bar shows the loudest of the
// channels on its side, as their names place them (common/ChannelSides, which corbelle-rec's
// status line reads too): "Front Left" and "Rear Left" left, a centre on both, a channel whose
// name tells no side ("Aux 3", "Channel 5") left when its number is odd and right when it is even.
class ChannelBars {
public:
  enum class Side { Left, Right };

  // Stereo with no names.
  ChannelBars() : ChannelBars(std::vector<std::string>(2)) {}
  // The take's channels in order, by the names the server gives their positions.
  explicit ChannelBars(std::vector<std::string> names);

  std::size_t Count() const { return names_.size(); }
  const std::vector<std::size_t>& Shown(Side side) const {
    return side == Side::Left ? left_ : right_;
  }
  // The largest of the side's channels' peaks; the channels the block has no peak for count as
  // silent.
  float Peak(Side side, std::span<const float> peaks) const;
  // The side's channels by name ("Front Left, Rear Left"), a channel without one by its number;
  // "no channel" for a side that has none (four channels all on the left).
  std::string Describe(Side side) const;

private:
  std::vector<std::string> names_;
  std::vector<std::size_t> left_;
  std::vector<std::size_t> right_;
};

} // namespace corbelle
