#include "display/LiveDisplay.h"
#include "display/clsDraw.h"
#include "platform/desktop/canvas/FakeCanvas.h"
#include "platform/desktop/canvas/QImageCanvas.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::QImageCanvas;

constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kFace = Rgb(240, 240, 240);

// The oscilloscope and spectrum boxes: 103 x 22 with a two-pixel border.
QImageCanvas ScopeBox() {
  QImageCanvas box(99, 18, kFace);
  box.SetOuterSize(103, 22);
  return box;
}

std::vector<int> WhiteRows(const QImageCanvas& box, int x) {
  std::vector<int> rows;
  for (int y = 0; y < box.Height(); ++y)
    if (box.Pixel(x, y) == kWhite) rows.push_back(y);
  return rows;
}

// A block as the controller hands 16-bit samples on: s / 32768.
std::vector<float> Block(std::size_t count, std::int16_t value) {
  return std::vector<float>(count, static_cast<float>(value) / 32768.0f);
}

// A sine of amplitude in 16-bit units, rounded to 16-bit samples.
std::vector<float> Tone(double bin, std::size_t count, double amplitude) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] =
        static_cast<float>(std::lround(
            amplitude * std::sin(2 * std::acos(-1.0) * bin * static_cast<double>(i) / 1024))) /
        32768.0f;
  return samples;
}

TEST(DrawLevel, HalfLevelFillsHalfTheOuterWidth) {
  QImageCanvas vuL(242, 9, kFace);
  vuL.SetOuterSize(246, 13);
  QImageCanvas unused(1, 1);
  LiveDisplay display(unused, unused, vuL, unused);
  display.DrawLevel(vuL, 0.5f);
  const Color orange = Rgb(225, 168, 34);
  EXPECT_EQ(vuL.Pixel(0, 0), orange);
  EXPECT_EQ(vuL.Pixel(122, 8), orange);
  EXPECT_EQ(vuL.Pixel(123, 0), kFace);

  display.DrawLevel(vuL, 1.0f); // the outer width reaches past the inner area: clipped
  EXPECT_EQ(vuL.Pixel(241, 8), Rgb(255, 0, 0));
  display.DrawLevel(vuL, 1.0f / 32768);
  EXPECT_EQ(vuL.Pixel(0, 0), kFace);
}

// The oscilloscope of a 5120-sample block of one value.
QImageCanvas Scope(std::int16_t value) {
  QImageCanvas box = ScopeBox();
  clsDraw().DrawAmplitudes(Block(5120, value), box);
  return box;
}

TEST(DrawAmplitudes, SilenceIsAFlatLineOnTheCentreRow) {
  const QImageCanvas box = Scope(0);
  // columns = 96, the trace ends at x = 98, which is left out
  for (int x = 0; x <= 97; ++x)
    EXPECT_EQ(WhiteRows(box, x), std::vector<int>{9}) << x;
  EXPECT_TRUE(WhiteRows(box, 98).empty());
  EXPECT_EQ(box.Pixel(98, 0), kBlack);
}

TEST(DrawAmplitudes, FullScaleLiesTwoRowsAboveTheBottomOfTheTrace) {
  const QImageCanvas box = Scope(32767);
  // v = 1 everywhere: y = 2 * mid - 2 = 16, positive samples below the centre
  for (int x = 1; x <= 95; ++x)
    EXPECT_EQ(WhiteRows(box, x).back(), 16) << x;
  for (int x = 2; x <= 95; ++x)
    EXPECT_EQ(WhiteRows(box, x), std::vector<int>{16}) << x;
  EXPECT_EQ(WhiteRows(box, 97).front(), 9); // back to the centre at the right end
}

// 600 samples of four channels: a step of round(599 / 99) = 6 samples would cut frames and show
// +-1/3 of full scale; whole frames (8 samples) average to their channels' mean, 0 in every frame.
TEST(DrawAmplitudes, MoreThanTwoChannelsShowTheirMean) {
  std::vector<float> block(600);
  const float frame[] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = frame[i % 4];
  QImageCanvas box = ScopeBox();
  clsDraw().DrawAmplitudes(block, box, 4);
  for (int x = 0; x <= 97; ++x)
    EXPECT_EQ(WhiteRows(box, x), std::vector<int>{9}) << x;
}

TEST(DrawAmplitudes, NeverReadsPastAShortBlockAndTakesAStepOfOne) {
  platform::FakeCanvas box(99, 18);
  clsDraw draw;
  // 20 samples: step round(19 / 99) = 0, taken as 1; columns 21..96 have no samples left.
  draw.DrawAmplitudes(Block(20, 32767), box);
  std::vector<int> ys;
  for (const auto& call : box.Calls())
    if (call.op == platform::FakeCanvas::Op::LineTo) ys.push_back(call.y1);
  ASSERT_EQ(ys.size(), 98u);
  EXPECT_EQ(ys[0], 16);
  EXPECT_EQ(ys[19], 16);
  EXPECT_EQ(ys[20], 9);
  EXPECT_EQ(ys[95], 9);

  platform::FakeCanvas empty(99, 18);
  draw.DrawAmplitudes({}, empty);
  EXPECT_EQ(empty.Calls().back(),
            (platform::FakeCanvas::Call{platform::FakeCanvas::Op::LineTo, 98, 9, 0, 0, kWhite}));
}

TEST(DrawFrequencies, APureToneRaisesItsBandAndTheBandsAbove) {
  QImageCanvas box = ScopeBox();
  box.SetBackColor(kBlack);
  clsDraw draw;
  draw.DrawFrequencies(Tone(12, 5120, 32767), box); // point 12 lies in band 2 (points 11..14)
  EXPECT_LT(draw.BandLevel(0), 0.02);               // window leakage and rounding only: no bar
  EXPECT_LT(draw.BandLevel(1), 0.02);
  EXPECT_EQ(draw.BandLevel(2), 1.0);
  EXPECT_GT(draw.BandLevel(3), draw.BandLevel(4));

  // Band 2 is 3 pixels wide at x = 12..14, from y = 2 down to the margin at y = 16.
  for (int x = 12; x <= 14; ++x) {
    EXPECT_EQ(box.Pixel(x, 1), kBlack);
    EXPECT_EQ(box.Pixel(x, 2), Rgb(255, 255, 50)) << x;
    EXPECT_EQ(box.Pixel(x, 15), Rgb(255, 255, 50)) << x;
    EXPECT_EQ(box.Pixel(x, 16), kBlack);
  }
  for (int x : {4, 5, 6, 8, 9, 10, 11, 15})
    EXPECT_EQ(box.Pixel(x, 15), kBlack) << x;
  EXPECT_NE(box.Pixel(16, 15), kBlack); // band 3, lower
  EXPECT_EQ(box.Pixel(16, 2), kBlack);
}

TEST(DrawFrequencies, BandsHoldTheirPeakAndDecay) {
  QImageCanvas box = ScopeBox();
  clsDraw draw;
  draw.DrawFrequencies(Tone(12, 1024, 32767), box);
  const std::vector<float> silence(1024, 0.0f);
  for (int frame = 1; frame <= 14; ++frame) {
    draw.DrawFrequencies(silence, box);
    EXPECT_NEAR(draw.BandLevel(2), 1.0 - 0.07 * frame, 1e-9) << frame;
  }
  draw.DrawFrequencies(silence, box);
  EXPECT_EQ(draw.BandLevel(2), 0.0); // 15 frames from 1 to 0

  const double quiet = [&] {
    clsDraw probe;
    probe.DrawFrequencies(Tone(12, 1024, 1000), box);
    return probe.BandLevel(2);
  }();
  ASSERT_GT(quiet, 0.1);
  draw.DrawFrequencies(Tone(12, 1024, 1000), box); // rises at once
  EXPECT_EQ(draw.BandLevel(2), quiet);
  draw.DrawFrequencies(Tone(12, 1024, 10), box); // a lower value: the decay holds
  EXPECT_NEAR(draw.BandLevel(2), quiet - 0.07, 1e-9);
}

// In stereo the transform takes 1024 frames of the channels' mean, so a tone shows at the bar it
// shows at in mono: the same tone in both channels (or in four) gives the same bars, and in one
// channel alone (half the mean) still its own bar. 1 kHz at 44100 Hz lies at spectrum point 23, in
// band 4.
TEST(DrawFrequencies, AToneLightsTheSameBarInMonoAndStereo) {
  const std::vector<float> mono = Tone(1000 * 1024 / 44100.0, 5120, 3000);
  std::vector<float> both(2 * 2560), left(2 * 2560, 0.0f), four(4 * 1280);
  for (std::size_t i = 0; i < 2560; ++i) {
    both[2 * i] = both[2 * i + 1] = mono[i];
    left[2 * i] = mono[i];
  }
  for (std::size_t i = 0; i < four.size(); ++i)
    four[i] = mono[i / 4];
  platform::FakeCanvas box(99, 18);
  clsDraw inMono, inBoth, inLeft, inFour;
  inMono.DrawFrequencies(mono, box, 1);
  inBoth.DrawFrequencies(both, box, 2);
  inLeft.DrawFrequencies(left, box, 2);
  inFour.DrawFrequencies(four, box, 4);
  const auto brightest = [](const clsDraw& draw) {
    int best = 0;
    for (int c = 1; c < clsDraw::kBands; ++c)
      if (draw.BandLevel(c) > draw.BandLevel(best)) best = c;
    return best;
  };
  EXPECT_EQ(brightest(inMono), 4);
  EXPECT_EQ(brightest(inLeft), 4);
  for (int c = 0; c < clsDraw::kBands; ++c) {
    EXPECT_EQ(inBoth.BandLevel(c), inMono.BandLevel(c)) << "band " << c;
    EXPECT_EQ(inFour.BandLevel(c), inMono.BandLevel(c)) << "band " << c;
  }
}

// Fewer frames than the transform takes count as silence after the last one.
TEST(DrawFrequencies, AShortStereoBlockIsPaddedWithSilence) {
  std::vector<float> stereo(1500, 0.0f), padded(2 * 1024, 0.0f);
  const std::vector<float> tone = Tone(12, 750, 30000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    stereo[2 * i] = stereo[2 * i + 1] = padded[2 * i] = padded[2 * i + 1] = tone[i];
  platform::FakeCanvas box(99, 18);
  clsDraw shortBlock, fullBlock;
  shortBlock.DrawFrequencies(stereo, box, 2);
  fullBlock.DrawFrequencies(padded, box, 2);
  for (int c = 0; c < clsDraw::kBands; ++c)
    EXPECT_EQ(shortBlock.BandLevel(c), fullBlock.BandLevel(c)) << "band " << c;
  EXPECT_GT(shortBlock.BandLevel(2), 0.5);
}

TEST(DrawFrequencies, ShortBlockLeavesTheBoxAlone) {
  platform::FakeCanvas box(99, 18);
  clsDraw draw;
  draw.DrawFrequencies(Block(1023, 1000), box);
  EXPECT_TRUE(box.Calls().empty());
}

} // namespace
} // namespace corbelle
