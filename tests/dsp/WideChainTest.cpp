// The effect chain over a wide take's float blocks and over 1 to 8 channels: the float chain is the
// 16-bit chain without its rounding and limits, and every channel of a block sounds as it would
// alone.
#include "dsp/clsDSP.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace corbelle {
namespace {

using Block = std::vector<std::int16_t>;
using Floats = std::vector<float>;

constexpr std::int32_t kAll =
    clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectAmplify | clsDSP::EffectEqualizer;
constexpr std::size_t kBlock = 5120;

// 16-bit samples at full scale +-1.0, as a wide take carries them.
Floats AsFloats(const Block& samples) {
  Floats v(samples.size());
  std::transform(samples.begin(), samples.end(), v.begin(),
                 [](std::int16_t s) { return static_cast<float>(s) / 32768; });
  return v;
}

void Start(clsDSP& fx, std::int16_t channels, std::int32_t effects) {
  fx.SetEqualizerBandGainDB(1, 5);
  fx.SetEqualizerBandGainDB(4, -4);
  fx.SetEchoLength(30);
  fx.Setsamplerate(44100);
  fx.SetChannels(channels);
  fx.SetEffectsUsed(effects);
}

// What happens before a block of a stream: the block's number and the chain.
using Step = std::function<void(std::size_t, clsDSP&)>;

// The stream through the chain in blocks of kBlock samples, step before each.
template <class Sample>
std::vector<Sample> Through(clsDSP& fx, std::vector<Sample> stream, const Step& step) {
  for (std::size_t at = 0, k = 0; at < stream.size(); at += kBlock, ++k) {
    step(k, fx);
    fx.ProcessSamples(std::span(stream).subspan(at, std::min(kBlock, stream.size() - at)));
  }
  return stream;
}

// Every slider moved in block 2, effects switched off in block 4 and on again in block 6, so
// that the ways to a new value and the fades of a switch run on both paths.
void ChangesMidStream(std::size_t k, clsDSP& fx) {
  if (k == 2) {
    fx.SetAmplifyDB(-2);
    fx.SetEchoLength(45);
    fx.SetEchoAmp(0.6f);
    fx.SetPhaseShiftFeedback(-0.3f);
    fx.SetPhaseShiftFrequency(300);
    fx.SetEqualizerBandGainDB(2, 6);
  }
  if (k == 4) fx.SetEffectsUsed(clsDSP::EffectAmplify | clsDSP::EffectEqualizer);
  if (k == 6) fx.SetEffectsUsed(kAll);
}

// For a signal that never reaches full scale, the float chain times 32768 is the 16-bit chain
// but for the 16-bit chain's own rounding: half a step for each effect alone (and the float
// rounding of the shifter's scale, 32767 for 32768), a little more where rounded values go round
// the echo's line or from band to band. In the whole chain the effects after the first carry its
// rounding on with their gains (the echo's feedback, the shifter's, a band at +5 dB).
TEST(WideChain, FloatChainIsTheSixteenBitChainWithoutItsRounding) {
  const struct {
    std::int32_t effects;
    bool changes;
    double lsb; // the largest difference, in 16-bit steps
  } cases[] = {
      {clsDSP::EffectAmplify, false, 0.5},
      {clsDSP::EffectEcho, false, 0.7},
      {clsDSP::EffectPhaseShift, false, 0.51},
      {clsDSP::EffectEqualizer, false, 1.1},
      {clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer, false, 1.6},
      {kAll, false, 5},
      {kAll, true, 5},
  };
  const Block input = test::Noise(12 * kBlock, 21, 4096);
  for (const auto& c : cases)
    for (const std::int16_t channels : {1, 2, 3}) {
      const std::string name = "effects " + std::to_string(c.effects) + (c.changes ? "+" : "") +
                               ", " + std::to_string(channels) + " channels";
      const Step step = c.changes ? Step(ChangesMidStream) : Step([](std::size_t, clsDSP&) {});
      clsDSP sixteen, wide;
      Start(sixteen, channels, c.effects);
      Start(wide, channels, c.effects);
      const Block want = Through(sixteen, input, step);
      const Floats got = Through(wide, AsFloats(input), step);
      double worst = 0;
      for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_LT(std::abs(want[i]), 32767) << name << ": the 16-bit chain limited sample " << i;
        worst = std::max(worst, std::abs(got[i] * 32768.0 - want[i]));
      }
      EXPECT_LE(worst, c.lsb) << name;
    }
}

TEST(WideChain, AFloatTakeKeepsWhatGoesPastFullScale) {
  Floats tone(4 * kBlock);
  for (std::size_t i = 0; i < tone.size(); ++i) // -6 dBFS, 1 kHz
    tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
  clsDSP fx;
  fx.SetAmplifyDB(12);
  Start(fx, 2, clsDSP::EffectAmplify);
  const Floats out = Through(fx, tone, [](std::size_t, clsDSP&) {});
  const auto peak = std::abs(*std::max_element(
      out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
  EXPECT_NEAR(peak, 0.5 * std::pow(10.0, 12 / 20.0), 1e-3); // +6 dBFS
}

// Samples that are not numbers or are infinite (from a faulty source, or driven there by absurd
// gains) must not reach the memory of an effect, where they would stay for good: every sample
// that comes out is a number, and once the values are sane again the chain sounds as a fresh one.
TEST(WideChain, AFloatBlockLeavesNoInfinityOrNaNBehind) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto absurd = [](clsDSP& fx) {
    fx.SetAmplifyDB(800);
    for (std::int32_t i = 0; i < 7; ++i)
      fx.SetEqualizerBandGainDB(i, 24);
  };
  const auto sane = [](clsDSP& fx) {
    fx.SetAmplifyDB(3);
    for (std::int32_t i = 0; i < 7; ++i)
      fx.SetEqualizerBandGainDB(i, 0);
    Start(fx, 2, kAll);
  };
  clsDSP fx;
  sane(fx);
  absurd(fx);
  Floats wild = AsFloats(test::Noise(4 * kBlock, 5, 16384));
  for (std::size_t i = 0; i < wild.size(); i += 97)
    wild[i] = i % 3 == 0 ? nan : i % 3 == 1 ? inf : -std::numeric_limits<float>::max();
  const Floats out = Through(fx, wild, [](std::size_t, clsDSP&) {});
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;

  sane(fx);
  clsDSP fresh;
  sane(fresh);
  const Floats signal = AsFloats(test::Noise(4 * kBlock, 6, 8192));
  EXPECT_EQ(Through(fx, signal, [](std::size_t, clsDSP&) {}),
            Through(fresh, signal, [](std::size_t, clsDSP&) {}));
}

// The line and memory of a 16-bit block are at the 16-bit scale: a float block after one starts
// every effect from silence, as a recording's start does.
TEST(WideChain, AFloatBlockAfterASixteenBitOneStartsFromSilence) {
  clsDSP fx;
  Start(fx, 1, clsDSP::EffectEcho | clsDSP::EffectEqualizer);
  Block loud(kBlock, 0);
  loud[kBlock - 1] = 20000;
  fx.ProcessSamples(std::span(loud));
  Floats silence(kBlock, 0.0f);
  fx.ProcessSamples(std::span(silence));
  EXPECT_EQ(silence, Floats(kBlock, 0.0f));
}

// Channel c of an N-channel stream (signal c, the same in the last two channels) comes out as
// signal c through a mono chain, 16-bit and float: with changes on the way in whole frames, and
// with blocks cut inside a frame.
template <class Sample> void ExpectChannelsSoundAsMono(std::int16_t channels) {
  const auto n = static_cast<std::size_t>(channels);
  const std::size_t frames = 3 * kBlock;
  std::vector<std::vector<Sample>> signals;
  for (std::size_t c = 0; c < n; ++c) {
    const Block noise =
        test::Noise(frames, static_cast<unsigned>(c + 1 == n ? n - 1 : c + 1), 8192);
    if constexpr (std::is_same_v<Sample, float>)
      signals.push_back(AsFloats(noise));
    else
      signals.push_back(noise);
  }
  std::vector<Sample> stream(n * frames);
  for (std::size_t i = 0; i < stream.size(); ++i)
    stream[i] = signals[i % n][i / n];

  clsDSP fx;
  Start(fx, channels, kAll);
  const std::size_t cuts[] = {n * 2000, n * 1000, n * 2500 + 1, 2 * n * 1500 + 3};
  std::size_t at = 0;
  for (std::size_t k = 0; k < std::size(cuts); ++k) {
    if (k == 1) fx.SetEchoAmp(0.7f), fx.SetEqualizerBandGainDB(6, 3);
    fx.ProcessSamples(std::span(stream).subspan(at, cuts[k]));
    at += cuts[k];
  }
  fx.ProcessSamples(std::span(stream).subspan(at));

  for (std::size_t c = 0; c < n; ++c) {
    clsDSP mono;
    Start(mono, 1, kAll);
    std::vector<Sample> want = signals[c];
    mono.ProcessSamples(std::span(want).first(2000));
    mono.SetEchoAmp(0.7f), mono.SetEqualizerBandGainDB(6, 3);
    mono.ProcessSamples(std::span(want).subspan(2000, 1000));
    mono.ProcessSamples(std::span(want).subspan(3000));
    for (std::size_t i = 0; i < frames; ++i)
      ASSERT_EQ(stream[i * n + c], want[i])
          << channels << " channels: channel " << c << ", frame " << i;
  }
}

TEST(WideChain, EveryChannelSoundsAsItWouldAlone) {
  for (const std::int16_t channels : {2, 3, 4, 8}) {
    ExpectChannelsSoundAsMono<std::int16_t>(channels);
    ExpectChannelsSoundAsMono<float>(channels);
  }
}

} // namespace
} // namespace corbelle
