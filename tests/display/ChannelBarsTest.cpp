#include "display/ChannelBars.h"

#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using Side = ChannelBars::Side;
using Channels = std::vector<std::size_t>;

TEST(ChannelBars, EachBarShowsItsSideByNameAndTheRestByNumber) {
  const struct {
    std::vector<std::string> names;
    Channels left, right;
  } kCases[] = {
      {{"Mono"}, {0}, {0}},
      // Two channels are left and right as they lie, whatever their names.
      {{"Front Right", "Front Left"}, {0}, {1}},
      {{"Front Left", "Front Right", "Rear Left", "Rear Right"}, {0, 2}, {1, 3}},
      // The centre (2) is on both sides; the LFE (6), on none, goes right as an even number.
      {{"Front Left", "Front Center", "Front Right", "Side Left", "Side Right", "LFE"},
       {0, 1, 3},
       {1, 2, 4, 5}},
      {{"Front Left-of-center", "Aux 1", "Aux 2", "Front Right-of-center"}, {0, 2}, {1, 3}},
      {{"", "", "", "", ""}, {0, 2, 4}, {1, 3}},
      {{"Left", "Left", "Rear Left"}, {0, 1, 2}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.names.size() << " channels, the first " << c.names.front());
    const ChannelBars bars(c.names);
    EXPECT_EQ(bars.Shown(Side::Left), c.left);
    EXPECT_EQ(bars.Shown(Side::Right), c.right);
  }
}

TEST(ChannelBars, APeakIsTheLoudestOfTheSideAndNamesSayWhich) {
  const ChannelBars bars({"Front Left", "", "Rear Left", "Rear Right"});
  const std::vector<float> peaks = {0.25f, 0.5f, 1.5f, 0.125f};
  EXPECT_EQ(bars.Peak(Side::Left, peaks), 1.5f);
  EXPECT_EQ(bars.Peak(Side::Right, peaks), 0.5f);
  // A block short of the channels counts the missing ones as silent.
  EXPECT_EQ(bars.Peak(Side::Right, std::vector<float>{0.25f, 0.5f}), 0.5f);
  EXPECT_EQ(bars.Peak(Side::Left, std::vector<float>{}), 0.0f);
  EXPECT_EQ(bars.Describe(Side::Left), "Front Left, Rear Left");
  EXPECT_EQ(bars.Describe(Side::Right), "Channel 2, Rear Right");
  EXPECT_EQ(ChannelBars({"Left", "Left", "Rear Left"}).Describe(Side::Right), "no channel");
}

} // namespace
} // namespace corbelle
