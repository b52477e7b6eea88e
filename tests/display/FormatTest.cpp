/*
 * Checks the display layer's plain helpers by comparing exact results: text for times, sizes,
 * losses, channels, inputs and markers, then colour arithmetic and the running mean behind a
 * level. Much of the tables sits on boundaries, where a change of rounding or of unit limits shows
 * first. The tests share no state and can run in any order.
 */
#include "display/LiveDisplay.h"
#include "display/StatusFormat.h"
#include "display/clsSmooth.h"
#include "display/modDraw.h"

#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

// Halves go to the even second before minutes are split off: 60500 ms is 60.5 s, so 60 and "1:00",
// while 61500 ms is 61.5 s, so 62 and "1:02".
TEST(FormatTime, RoundsSecondsToEvenAndNeverFoldsHours) {
  const struct {
    std::int32_t ms;
    const char* text;
  } cases[] = {{0, "0:00"},     {59499, "0:59"},         {59500, "1:00"}, {60500, "1:00"},
               {61500, "1:02"}, {3600000, "60:00"},      {9000, "0:09"},  {1500, "0:02"},
               {2500, "0:02"},  {2147483647, "35791:24"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatTime(c.ms), c.text) << c.ms;
}

TEST(FormatBytes, PicksTheUnitByRange) {
  // The unit is chosen before rounding, so 1048575 stays in KB and reads "1024 KB". Sizes between
  // two ranges, such as 1023.5, match none and give empty text, as negative ones do.
  const struct {
    double size;
    const char* text;
  } cases[] = {{0, "0 bytes"},
               {1023, "1023 bytes"},
               {1024, "1 KB"},
               {2048, "2 KB"},
               {1048575, "1024 KB"},
               {1048576, "1.0 MB"},
               {5000000, "4.8 MB"},
               {1073741823, "1024.0 MB"},
               {1073741824, "1.0 GB"},
               {6442450944.0 + 1, "6.0 GB"}, // beyond 32 bits
               {-1, ""},
               {1023.5, ""},
               {1048575.5, ""},
               {1536, "2 KB"}, // ties to even
               {2560, "2 KB"},
               {1310720, "1.2 MB"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatBytes(c.size), c.text) << c.size;
}

TEST(FormatBytes, PatternReplacesTheUnitPatternsButNotBytes) {
  EXPECT_EQ(FormatBytes(1536, "0.00"), "1.50 KB");
  EXPECT_EQ(FormatBytes(5000000, "#.##"), "4.77 MB");
  // An optional digit vanishes when zero but the point stays, hence "1." here.
  EXPECT_EQ(FormatBytes(1048576, "#.##"), "1. MB");
  EXPECT_EQ(FormatBytes(1024, "000"), "001 KB");
  EXPECT_EQ(FormatBytes(500, "0.00"), "500 bytes");
}

TEST(FormatLost, TenthsOfASecondAndNeverZeroOnceSomethingWasLost) {
  // A rate of 0 must give empty text even when frames were lost, as no duration can be worked out.
  const struct {
    std::uint64_t frames;
    std::int32_t rate;
    const char* text;
  } cases[] = {{0, 44100, ""},
               {13230, 44100, "Lost: 0.3 s"},
               {1, 44100, "Lost: < 0.1 s"},
               {2205, 44100, "Lost: < 0.1 s"}, // 0.05 s rounds to no tenth
               {11025, 44100, "Lost: 0.2 s"},  // 0.25 s: ties to even
               {4410, 44100, "Lost: 0.1 s"},
               {44100 * 125, 44100, "Lost: 125.0 s"},
               {100, 0, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatLost(c.frames, c.rate), c.text) << c.frames << " at " << c.rate;
}

TEST(FormatChannels, CountsAndNamesThem) {
  EXPECT_EQ(FormatChannels({"Mono"}), "1 channel: Mono");
  EXPECT_EQ(FormatChannels({"Aux 2", "Aux 3", "Channel 7"}), "3 channels: Aux 2, Aux 3, Channel 7");
}

TEST(FormatInputs, JoinsTwoOrMoreAndSaysNothingOfOne) {
  EXPECT_EQ(FormatInputs({}), "");
  EXPECT_EQ(FormatInputs({"Mic"}), "");
  EXPECT_EQ(FormatInputs({"Mic", "Monitor of Speakers", "Line In"}),
            "Mic + Monitor of Speakers + Line In");
}

TEST(FormatMarkers, CountsInWordsAndSaysNothingOfNone) {
  EXPECT_EQ(FormatMarkers(0), "");
  EXPECT_EQ(FormatMarkers(1), "1 marker");
  EXPECT_EQ(FormatMarkers(12), "12 markers");
  EXPECT_EQ(FormatDropouts(0, 0, 44100), "");
  EXPECT_EQ(FormatDropouts(1, 13230, 44100), "1 dropout, 0.3 s lost");
  EXPECT_EQ(FormatDropouts(2, 1, 44100), "2 dropouts, < 0.1 s lost");
}

TEST(SplitColor, DividesSigned) {
  // -13312 is -52 * 256. Division truncates toward zero, so blue is 0, where an arithmetic shift
  // would give 255; green is -52 in its low byte, 204.
  const ColorParts negative = SplitColor(static_cast<Color>(-13312));
  EXPECT_EQ(negative.red, 0.0f);
  EXPECT_EQ(negative.green, 204.0f);
  EXPECT_EQ(negative.blue, 0.0f);
  // Red is the lowest byte and blue the highest: 0xE1 is 225, 0x22 is 34.
  const ColorParts orange = SplitColor(0x22A8E1);
  EXPECT_EQ(orange.red, 225.0f);
  EXPECT_EQ(orange.green, 168.0f);
  EXPECT_EQ(orange.blue, 34.0f);
}

TEST(GradientColor, RunsGreenThroughOrangeToRed) {
  constexpr Color green = Rgb(0, 255, 0);
  constexpr Color orange = Rgb(225, 168, 34);
  constexpr Color red = Rgb(255, 0, 0);
  // Each half blends separately: 0.75 lies midway between orange and red, so green is 168 / 2 =
  // 84.
  const struct {
    float position;
    Color expected;
  } cases[] = {{0.0f, green},          {0.25f, Rgb(112, 212, 17)}, // 112.5 and 211.5 to even
               {0.5f, orange},         {0.75f, Rgb(240, 84, 17)},  {1.0f, red},
               {1.5f, Rgb(255, 0, 0)}, // beyond the end: components held at 0..255
               {-0.5f, Rgb(0, 255, 0)}};
  for (const auto& c : cases)
    EXPECT_EQ(GradientColor(1, c.position, green, orange, red), c.expected) << c.position;
  // The equalizer page passes its height in pixels as the width.
  EXPECT_EQ(GradientColor(20, 10, Rgb(188, 34, 1), orange, Rgb(0, 204, 0)), orange);
}

TEST(clsSmooth, AveragesTheLastSizeValues) {
  clsSmooth smooth;
  smooth.SmoothNew(3);
  smooth.SmoothAdd(3);
  EXPECT_EQ(smooth.SmoothGetMax(), 3.0f);
  smooth.SmoothAdd(6);
  // Until the ring is full the sum is divided by the values added so far: (3 + 6) / 2, not / 3.
  EXPECT_EQ(smooth.SmoothGetMax(), 4.5f);
  smooth.SmoothAdd(9);
  smooth.SmoothAdd(12); // ring 12, 6, 9
  EXPECT_EQ(smooth.SmoothGetMax(), 9.0f);
  // Starting anew must drop the old values, or the next mean would still carry 12, 6 or 9.
  smooth.SmoothNew(3);
  smooth.SmoothAdd(1);
  EXPECT_EQ(smooth.SmoothGetMax(), 1.0f);
}

} // namespace
} // namespace corbelle
