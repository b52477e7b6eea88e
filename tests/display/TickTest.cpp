#include "display/LiveDisplay.h"
#include "platform/desktop/canvas/FakeCanvas.h"
#include "platform/desktop/canvas/QImageCanvas.h"

#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::FakeCanvas;
using Side = ChannelBars::Side;

// The right edge of the last bar drawn on a level box.
int BarEnd(const FakeCanvas& box) {
  // Calls pile up from tick to tick, so the search runs backwards to find the newest bar. -1 means
  // that no bar was ever drawn, while 0 is a bar without width.
  for (auto it = box.Calls().rbegin(); it != box.Calls().rend(); ++it)
    if (it->op == FakeCanvas::Op::FillRect) return it->x2;
  return -1;
}

// A block as the controller keeps it of 16-bit samples, each s / 32768, with its peaks.
struct Kept {
  std::vector<float> samples;
  std::vector<float> peaks;
  LiveDisplay::Block Block() const { return {samples, peaks}; }
};

Kept Stereo(std::int16_t left, std::int16_t right) {
  Kept kept{std::vector<float>(5120), {}};
  for (std::size_t i = 0; i < kept.samples.size(); i += 2) {
    kept.samples[i] = static_cast<float>(left) / 32768.0f;
    kept.samples[i + 1] = static_cast<float>(right) / 32768.0f;
  }
  kept.peaks = {std::abs(kept.samples[0]), std::abs(kept.samples[1])};
  return kept;
}

// A block of that many channels at those peaks (the samples matter not to the bars).
Kept Peaks(std::vector<float> peaks) { return {std::vector<float>(1024 * peaks.size()), peaks}; }

class TickTest : public ::testing::Test {
protected:
  FakeCanvas freq_{99, 18, 103, 22};
  FakeCanvas ampl_{99, 18, 103, 22};
  FakeCanvas vuL_{242, 9, 246, 13};
  FakeCanvas vuR_{242, 9, 246, 13};
  // Declared after the canvases so that it is built after them and destroyed before them.
  LiveDisplay display_{freq_, ampl_, vuL_, vuR_};
};

TEST_F(TickTest, ShowsSizeAndLengthWhileRecordingAndZeroAfterStop) {
  EXPECT_EQ(display_.Tick(Peaks({0, 0}).Block(), 0, false, 0),
            (LiveDisplay::StatusTexts{"Filesize: 0 Bytes", "Length: 0:00"}));
  EXPECT_TRUE(ampl_.Calls().empty());

  const Kept block = Stereo(16384, -8192);
  EXPECT_EQ(display_.Tick(block.Block(), 61500, true, 5000000),
            (LiveDisplay::StatusTexts{"Filesize: 4.8 MB", "Length: 1:02"}));
  EXPECT_EQ(BarEnd(vuL_), 123);
  EXPECT_EQ(BarEnd(vuR_), 62); // 61.5 to even
  EXPECT_FALSE(ampl_.Calls().empty());
  EXPECT_FALSE(freq_.Calls().empty());

  // Past 4 GiB the size is still shown whole.
  EXPECT_EQ(display_.Tick(block.Block(), 61500, true, 6442450944).fileSize, "Filesize: 6.0 GB");

  // Stopped: the texts go back, the pictures are left as they are.
  const auto drawnAmpl = ampl_.Calls().size();
  const auto drawnVu = vuL_.Calls().size();
  EXPECT_EQ(display_.Tick(block.Block(), 0, false, 5000000), LiveDisplay::IdleTexts());
  EXPECT_EQ(ampl_.Calls().size(), drawnAmpl);
  EXPECT_EQ(vuL_.Calls().size(), drawnVu);
}

TEST_F(TickTest, LevelsAverageThreePeaksAndSilenceShowsNoBar) {
  display_.Tick(Stereo(32767, 0).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 246);
  EXPECT_EQ(BarEnd(vuR_), 0);
  for (int i = 0; i < 2; ++i)
    display_.Tick(Stereo(0, 0).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 82); // (32767 + 1 + 1) / 3 of 246
  display_.Tick(Stereo(0, 0).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 0); // peaks of 1: 1/32768 of the width rounds to nothing
  EXPECT_EQ(BarEnd(vuR_), 0);
}

TEST_F(TickTest, MonoDrivesBothBarsAlike) {
  display_.ShowChannels(ChannelBars({"Mono"}));
  display_.Tick(Peaks({0.5f}).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 123);
  EXPECT_EQ(BarEnd(vuR_), 123);
}

// Front Left 0.25, Front Right 0.5, Rear Left 0.75, Rear Right 0.125: each bar shows the loudest
// of its side.
TEST_F(TickTest, FourChannelsShowTheLoudestOfEachSide) {
  display_.ShowChannels(ChannelBars({"Front Left", "Front Right", "Rear Left", "Rear Right"}));
  display_.Tick(Peaks({0.25f, 0.5f, 0.75f, 0.125f}).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 184); // 184.5 to even
  EXPECT_EQ(BarEnd(vuR_), 123);

  // A block of other channels than named (a choice just changed) is shown by number: 1 and 3
  // left, 2 right.
  LiveDisplay fresh{freq_, ampl_, vuL_, vuR_};
  fresh.ShowChannels(ChannelBars({"Front Left", "Front Right", "Rear Left", "Rear Right"}));
  fresh.Tick(Peaks({0.25f, 0.5f, 0.125f}).Block(), 0, true, 1);
  EXPECT_EQ(BarEnd(vuL_), 62); // 61.5 to even
  EXPECT_EQ(BarEnd(vuR_), 123);
}

// A float take's peak past full scale fills the bar and marks its end in the over colour for a
// second of ticks; full scale itself, all a 16-bit take can reach, is no over.
TEST(TickOver, APeakPastFullScaleShowsOverForASecond) {
  constexpr Color kFace = Rgb(240, 240, 240);
  constexpr Color kOver = Rgb(255, 0, 255);
  constexpr Color kRed = Rgb(255, 0, 0);
  platform::QImageCanvas freq(99, 18), ampl(99, 18), vuL(242, 9, kFace), vuR(242, 9, kFace);
  vuL.SetOuterSize(246, 13);
  vuR.SetOuterSize(246, 13);
  LiveDisplay display(freq, ampl, vuL, vuR);

  display.Tick(Peaks({1.0f, 1.0f}).Block(), 0, true, 1);
  EXPECT_FALSE(display.Over(Side::Left));
  EXPECT_EQ(vuL.Pixel(241, 4), kRed);

  display.Tick(Peaks({2.0f, 0.5f}).Block(), 0, true, 1);
  EXPECT_TRUE(display.Over(Side::Left));
  EXPECT_FALSE(display.Over(Side::Right));
  EXPECT_EQ(vuL.Pixel(229, 4), kRed); // a mean of (1 + 2) / 2 past full scale: the bar is full
  for (int x : {230, 241})
    EXPECT_EQ(vuL.Pixel(x, 4), kOver) << x;
  EXPECT_EQ(vuR.Pixel(241, 4), kFace);

  for (int tick = 1; tick < LiveDisplay::kOverTicks; ++tick)
    display.Tick(Peaks({0.0f, 0.0f}).Block(), 0, true, 1);
  EXPECT_EQ(vuL.Pixel(241, 4), kOver); // still within the second, the bar itself gone
  EXPECT_EQ(vuL.Pixel(100, 4), kFace);
  display.Tick(Peaks({0.0f, 0.0f}).Block(), 0, true, 1);
  EXPECT_FALSE(display.Over(Side::Left));
  EXPECT_EQ(vuL.Pixel(241, 4), kFace);

  display.Tick(Peaks({0.0f, 1.5f}).Block(), 0, true, 1);
  ASSERT_TRUE(display.Over(Side::Right));
  display.ClearLevels(); // the take ended
  EXPECT_FALSE(display.Over(Side::Right));
}

} // namespace
} // namespace corbelle
