/*
 * Feeds blocks with known samples and capture times through an InputJoiner and checks the frames
 * it gives back. Add hands over an input's block with its start time, then Join returns what is
 * ready, and where frames matter the results are strung together so positions run on across calls.
 * Constants show where channels land and how gain moves, a fake resampler records the ratios asked
 * for, and clicks placed in shared time show how far two inputs drift apart. Time is simulated, so
 * ten minutes of capture need no waiting.
 */
#include "inputs/InputJoiner.h"
#include "platform/codecs/resampler/FakeResampler.h"
#include "platform/codecs/resampler/SpeexResampler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace corbelle {
namespace {

constexpr int kRate = 44100;

// Both inputs count their seconds from the same zero, so a later start such as 0.037 can be
// written directly.
InputTime At(double seconds) {
  return InputTime{} +
         std::chrono::duration_cast<InputClock::duration>(std::chrono::duration<double>(seconds));
}

void Append(std::vector<float>& to, std::span<const float> joined) {
  to.insert(to.end(), joined.begin(), joined.end());
}

// Every input gives `seconds` of a constant per channel (input i, channel c: 0.1 (i + 1) +
// 0.01 c) in blocks of 1024 frames, all starting together; the joined frames.
std::vector<float> JoinConstants(InputJoiner& joiner, const std::vector<InputShape>& inputs,
                                 double seconds) {
  std::vector<float> joined;
  const std::size_t block = 1024;
  // For 0.5 seconds the limit is 22050 frames, so each input gives 22 whole blocks, 22528 frames.
  for (std::size_t start = 0; start < static_cast<std::size_t>(seconds * kRate); start += block) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const auto channels = static_cast<std::size_t>(inputs[i].channels);
      std::vector<float> samples(block * channels);
      for (std::size_t s = 0; s < samples.size(); ++s) {
        // Samples are interleaved, so s % channels is the channel: a stereo second input
        // alternates 0.2 and 0.21.
        samples[s] = 0.1F * static_cast<float>(i + 1) + 0.01F * static_cast<float>(s % channels);
      }
      joiner.Add(i, samples, At(static_cast<double>(start) / kRate));
      // Joining after each input's block, not once per round, also covers the moments when the
      // later inputs still lack that stretch.
      Append(joined, joiner.Join());
    }
  }
  return joined;
}

// The length of frame doubles as the expected channel count.
struct LayoutCase {
  const char* name;
  std::vector<InputShape> inputs;
  JoinLayout layout;
  std::vector<float> frame;
};

TEST(InputJoinerTest, LaysOutTheInputsChannelsSeparateOrMixed) {
  // As an amplitude factor -6 dB is about 0.501, so the 0.1 input adds about 0.05 to the mix.
  const float half = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
  const std::vector<InputShape> monoStereo{{"Mic", 1, 0.0}, {"Monitor", 2, 0.0}};
  const std::vector<InputShape> quieterMic{{"Mic", 1, -6.0}, {"Monitor", 2, 0.0}};
  // A layout is the mixed flag and a channel count, which stays 0 for separate channels because
  // the inputs' own counts add up there. Folding to mono sums the stereo pair without halving it:
  // 0.1 + 0.2 + 0.21 = 0.51. With four channels the mono input goes into each one, while the
  // stereo pair repeats.
  const std::vector<LayoutCase> cases{
      {"separate: mono then stereo", monoStereo, {false, 0}, {0.1F, 0.2F, 0.21F}},
      {"separate: stereo then mono",
       {{"Monitor", 2, 0.0}, {"Mic", 1, 0.0}},
       {false, 0},
       {0.1F, 0.11F, 0.2F}},
      {"mixed to stereo, mono at -6 dB",
       quieterMic,
       {true, 2},
       {0.1F * half + 0.2F, 0.1F * half + 0.21F}},
      {"mixed to mono: stereo folded", monoStereo, {true, 1}, {0.1F + 0.2F + 0.21F}},
      {"mixed to four: stereo repeated", monoStereo, {true, 4}, {0.3F, 0.31F, 0.3F, 0.31F}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputJoiner joiner(c.inputs, c.layout, kRate, platform::SpeexResampler::Make);
    const std::size_t channels = c.frame.size();
    ASSERT_EQ(joiner.Channels(), channels);
    const std::vector<float> joined = JoinConstants(joiner, c.inputs, 0.5);
    // Without this the loop below could pass on too few frames. A quarter second of the half given
    // must be out; the rest may still be held.
    ASSERT_GT(joined.size(), channels * kRate / 4);
    // The resampler's first frames follow from silence before the first one.
    const std::size_t settled = 200;
    for (std::size_t f = settled; f < joined.size() / channels; ++f) {
      for (std::size_t ch = 0; ch < channels; ++ch) {
        // The tolerance is a fifth of the 0.01 between neighbouring channels, so swapped channels
        // still fail.
        ASSERT_NEAR(joined[f * channels + ch], c.frame[ch], 2e-3) << "frame " << f << " ch " << ch;
      }
    }
  }
}

TEST(InputJoinerTest, AGainChangeRampsWithoutAStep) {
  const std::vector<InputShape> inputs{{"Mic", 1, 0.0}};
  InputJoiner joiner(inputs, {false, 0}, kRate, platform::SpeexResampler::Make);
  const std::vector<float> dc(4410, 0.5F);
  std::vector<float> joined;
  joiner.Add(0, dc, At(0.0));
  Append(joined, joiner.Join());
  // The first 0.1 s is joined before the change, so the ramp starts from a steady 0.5.
  joiner.SetGain(0, -6.0);
  for (int block = 1; block < 4; ++block) {
    joiner.Add(0, dc, At(block * 0.1));
    Append(joined, joiner.Join());
  }
  const double to = 0.5 * std::pow(10.0, -6.0 / 20.0);
  // A 50 ms ramp moves each frame by 1 / 2205 of the change.
  const double step = (0.5 - to) / (0.05 * kRate);
  double largest = 0.0;
  for (std::size_t f = 1; f < joined.size(); ++f) {
    largest = std::max(largest, std::abs(static_cast<double>(joined[f] - joined[f - 1])));
  }
  // Bounded on both sides: the step is about 0.000113, a jump would give about 0.249, and a ramp
  // twice as long would halve it.
  EXPECT_NEAR(largest, step, step * 0.01);
  // Frame 4409 is the last one joined before the change. The final frame lies 0.3 s after it, well
  // past the ramp, and must rest at the target.
  EXPECT_FLOAT_EQ(joined[4409], 0.5F);
  EXPECT_FLOAT_EQ(joined.back(), static_cast<float>(to));
}

struct LostCase {
  const char* name;
  double firstGives, secondGives; // seconds of sound; below 0: none at all
  double now;
  std::optional<std::string> lost;
};

TEST(InputJoinerTest, AnInputSilentPastTheLimitIsLostAndTheOtherHoldsNoMore) {
  // At 4.0 an input that stopped at 2.0 has been missing for about 2 s and is not yet lost; one
  // that stopped at 0.5 has been missing for about 3.5 s and is.
  const std::vector<LostCase> cases{
      {"both go on", 2.0, 2.0, 2.5, std::nullopt},
      {"the second stops", 2.0, 0.5, 4.0, "Monitor"},
      {"the first stops", 0.5, 2.0, 4.0, "Mic"},
      {"the second never starts", 2.0, -1.0, 4.0, "Monitor"},
      {"the second stops, the first goes on long", 10.0, 0.5, 10.0, "Monitor"},
  };
  const std::vector<InputShape> inputs{{"Mic", 1, 0.0}, {"Monitor", 2, 0.0}};
  const std::size_t block = 1024;
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputJoiner joiner(inputs, {false, 0}, kRate, platform::SpeexResampler::Make);
    for (std::size_t start = 0; start < static_cast<std::size_t>(10.0 * kRate); start += block) {
      const double at = static_cast<double>(start) / kRate;
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (at < (i == 0 ? c.firstGives : c.secondGives)) {
          // These samples are all zero, so quiet sound is no loss; only missing blocks are.
          joiner.Add(i, std::vector<float>(block * static_cast<std::size_t>(inputs[i].channels)),
                     At(at));
        }
      }
      joiner.Join();
    }
    EXPECT_EQ(joiner.Lost(At(c.now)), c.lost);
    // The bound is 133324 frames. In the longest case the first input gives 441344, nearly all
    // after the second has stopped, so holding everything unmatched would break it.
    EXPECT_LE(joiner.HeldFrames(), 3 * kRate + block);
  }
}

TEST(InputJoinerTest, TheRatioStaysWithinAThousandPpm) {
  std::vector<double> ratios;
  const std::vector<InputShape> inputs{{"Mic", 1, 0.0}, {"Line", 1, 0.0}};
  InputJoiner joiner(inputs, {false, 0}, kRate, platform::FakeResampler::Maker(ratios));
  // The second input gives 0.5 % more frames than the first, which the fake never takes away.
  const std::vector<float> first(1000), second(1005);
  for (int block = 0; block < 2000; ++block) {
    joiner.Add(0, first, At(block * 1000.0 / kRate));
    joiner.Add(1, second, At(block * 1000.0 / kRate));
    joiner.Join();
  }
  // An empty vector has no largest element to dereference below, so the test must stop here.
  ASSERT_FALSE(ratios.empty());
  // The surplus is 5000 ppm, five times the limit, so the correction has to press against its
  // bound and reach it exactly.
  EXPECT_DOUBLE_EQ(*std::max_element(ratios.begin(), ratios.end()), 1.001);
  EXPECT_GE(*std::min_element(ratios.begin(), ratios.end()), 0.999);
}

// One source of clicks heard by two inputs: the second starts 37 ms after the first, its clock
// runs 80 ppm fast, and its blocks (of other sizes) come in bursts when a slow event loop wakes.
class ClickInput {
public:
  // At 80 ppm the rate is about 44103.5 frames per second. Sizes are used in rotation and must not
  // be empty, since Size() takes a remainder by their count.
  ClickInput(double start, double ppm, std::vector<std::size_t> sizes)
      : start_(start), rate_(kRate * (1.0 + ppm * 1e-6)), sizes_(std::move(sizes)) {}

  static double Click(int k) { return 0.1 + 0.25 * k; }
  // The moment the next block has been captured whole.
  double NextReady() const { return start_ + static_cast<double>(frame_ + Size()) / rate_; }
  // Uses the input's true rate and leaves out delivery delay. Next() moves frame_ on, so ask for
  // this first.
  InputTime NextStart() const { return At(start_ + static_cast<double>(frame_) / rate_); }

  // Turns each click's shared time into a frame on this input's own clock. For the second source
  // the first click falls on frame 2779; blocks of 512 and 1500 end at 2012, so it lands at index
  // 767 of the third block. A click beyond the block stays pending for the next call.
  std::vector<float> Next() {
    std::vector<float> block(Size());
    while (true) {
      const auto at = static_cast<std::int64_t>(std::llround((Click(click_) - start_) * rate_));
      if (at >= frame_ + static_cast<std::int64_t>(block.size())) {
        break;
      }
      // A click from before the input started has no place in the block and is only passed over.
      if (at >= frame_) {
        block[static_cast<std::size_t>(at - frame_)] = 0.9F;
      }
      ++click_;
    }
    frame_ += static_cast<std::int64_t>(block.size());
    ++index_;
    return block;
  }

private:
  std::size_t Size() const { return sizes_[index_ % sizes_.size()]; }

  double start_, rate_;
  std::vector<std::size_t> sizes_;
  std::int64_t frame_ = 0;
  std::size_t index_ = 0;
  int click_ = 0;
};

// Where the loudest frame of each channel lies in each click's window of the joined take.
class ClickFinder {
public:
  // The first click stands at frame `first` of the first channel.
  explicit ClickFinder(std::int64_t firstClick) : first_(firstClick) {}

  // Takes whole two-channel frames; frame_ carries the position from one call to the next.
  void Scan(std::span<const float> joined) {
    for (std::size_t s = 0; s < joined.size(); ++s) {
      const std::size_t channel = s % 2;
      const std::int64_t frame = frame_ + static_cast<std::int64_t>(s / 2);
      // Adding half a period centres each window on its click: with the first click at 2778,
      // window 0 runs to frame 8290 and window 1 starts at 8291.
      const std::int64_t window = (frame - first_ + kPeriod / 2) / kPeriod;
      if (window < 0) {
        continue;
      }
      auto& peaks = channel == 0 ? first : second;
      if (peaks.size() <= static_cast<std::size_t>(window)) {
        peaks.resize(static_cast<std::size_t>(window) + 1, {0, 0.0F});
      }
      auto& peak = peaks[static_cast<std::size_t>(window)];
      // The strict comparison keeps the earliest of equally loud frames, and a silent window stays
      // at loudness 0.
      if (std::abs(joined[s]) > peak.second) {
        peak = {frame, std::abs(joined[s])};
      }
    }
    frame_ += static_cast<std::int64_t>(joined.size() / 2);
  }

  static constexpr std::int64_t kPeriod = kRate / 4;
  std::vector<std::pair<std::int64_t, float>> first, second;

private:
  std::int64_t first_;
  std::int64_t frame_ = 0;
};

TEST(InputJoinerTest, TwoInputsOnDriftingClocksStayWithinAMillisecondForTenMinutes) {
  const std::vector<InputShape> inputs{{"Mic", 1, 0.0}, {"Line", 1, 0.0}};
  InputJoiner joiner(inputs, {false, 0}, kRate, platform::SpeexResampler::Make);
  std::vector<ClickInput> sources{{0.0, 0.0, {1024, 441, 2048, 960}},
                                  {0.037, 80.0, {512, 1500, 777, 4096, 300}}};
  const std::vector<double> latency{0.005, 0.012};
  // The take starts at the second input's start: the first's frames before it are dropped.
  ClickFinder clicks(std::llround(ClickInput::Click(0) * kRate) - std::llround(0.037 * kRate));
  // A fixed seed and the engine's raw output give the same wake times on each run, 20 to 199 ms
  // apart.
  std::mt19937 wakes(34);
  const double end = 600.0;
  for (double now = 0.0; now < end; now += 0.02 + static_cast<double>(wakes() % 180) / 1000.0) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // One wake can cover several blocks, so all that are ready are handed over.
      while (sources[i].NextReady() + latency[i] <= now) {
        // The start is read before Next() advances the source; inside one call the order of the
        // arguments would not be fixed.
        const InputTime captured = sources[i].NextStart();
        joiner.Add(i, sources[i].Next(), captured);
      }
    }
    clicks.Scan(joiner.Join());
    ASSERT_FALSE(joiner.Lost(At(now)).has_value()) << now;
  }

  // The last window may be cut short by the end of the take, so it is left out.
  const std::size_t windows = std::min(clicks.first.size(), clicks.second.size()) - 1;
  ASSERT_GT(windows, static_cast<std::size_t>((end - 1.0) * 4));
  std::int64_t largest = 0;
  for (std::size_t k = 0; k < windows; ++k) {
    // A window without a click has no meaningful position, so loudness is checked before the
    // offsets are compared.
    ASSERT_GT(clicks.first[k].second, 0.5F) << "no click in the first input at " << k;
    ASSERT_GT(clicks.second[k].second, 0.5F) << "no click in the second input at " << k;
    largest = std::max(largest, std::abs(clicks.first[k].first - clicks.second[k].first));
  }
  EXPECT_LE(std::abs(clicks.first[0].first - clicks.second[0].first), 44);
  EXPECT_LE(std::abs(clicks.first[windows - 1].first - clicks.second[windows - 1].first), 44);
  // One millisecond is 44.1 frames. Left uncorrected, 80 ppm would grow to 48 ms, about 2117
  // frames, over the 600 s.
  EXPECT_LE(largest, 44);
  const JoinStatement said = joiner.Statement();
  EXPECT_NEAR(said.driftPpm, 80.0, 3.0);
  EXPECT_LE(said.largestOffsetMs, 1.0);
  // The prefix ends after the first digit of the drift, leaving the following digits open.
  EXPECT_THAT(said.Text(), testing::StartsWith("inputs aligned within 1 ms; drift corrected 8"));
  std::cout << said.Text() << "; clicks within " << largest << " frames\n";
}

} // namespace
} // namespace corbelle
