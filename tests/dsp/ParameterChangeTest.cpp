// A setting changed while a steady tone plays, as the settings window changes it while recording,
// must not step the sound: the take's second difference (s[n] - 2 s[n-1] + s[n-2], which a step of
// the signal shows at its full height while a tone's own stays small) never goes beyond what the
// tone shows through the chain set up the old way or the new way from the start.
#include "dsp/clsDSP.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace corbelle {
namespace {

using Block = std::vector<std::int16_t>;

constexpr std::int32_t kRate = 44100;
constexpr std::size_t kBlock = 5120; // samples of a captured block
constexpr std::size_t kBlocks = 24;
constexpr std::size_t kChangeBefore = 8; // the block the change comes before

// A 440 Hz tone of a tenth of full scale (an echo of factor 0.9 sounds it ten times as loud), faded
// in over 50 ms so that its start steps nothing, the same in every channel.
Block Tone(std::int16_t channels) {
  const std::size_t frames = kBlocks * kBlock / static_cast<std::size_t>(channels);
  const double fade = 0.05 * kRate;
  Block tone;
  for (std::size_t i = 0; i < frames; ++i) {
    const double n = static_cast<double>(i);
    const double in = n < fade ? (1 - std::cos(std::numbers::pi * n / fade)) / 2 : 1;
    const auto s = static_cast<std::int16_t>(
        std::lround(3000 * in * std::sin(2 * std::numbers::pi * 440 * n / kRate)));
    tone.insert(tone.end(), static_cast<std::size_t>(channels), s);
  }
  return tone;
}

struct Move {
  const char* name;
  std::int32_t effect;
  std::function<void(clsDSP&)> set;
};

// Each slider of the settings window moved by a page (five positions), from the chain's initial
// values, and the equalizer's reset to 0 dB by a right click.
const Move kMoves[] = {
    {"amplifier 3 to 8 dB", clsDSP::EffectAmplify, [](clsDSP& fx) { fx.SetAmplifyDB(8); }},
    {"echo 100 to 105 ms", clsDSP::EffectEcho, [](clsDSP& fx) { fx.SetEchoLength(105); }},
    {"echo 100 to 95 ms", clsDSP::EffectEcho, [](clsDSP& fx) { fx.SetEchoLength(95); }},
    {"echo factor 0.4 to 0.9", clsDSP::EffectEcho, [](clsDSP& fx) { fx.SetEchoAmp(0.9f); }},
    {"phase shift dry 1 to 0.5", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftDry(0.5f); }},
    {"phase shift wet 1 to 0.5", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftWet(0.5f); }},
    {"phase shift feedback 0.5 to 0", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftFeedback(0); }},
    {"sweep rate 1 to 1.5", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftSweepRate(1.5f); }},
    {"sweep range 4 to 3.5", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftSweepRange(3.5f); }},
    {"phase shift frequency 100 to 105 Hz", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftFrequency(105); }},
    {"phase shift frequency 100 to 0 Hz", clsDSP::EffectPhaseShift,
     [](clsDSP& fx) { fx.SetPhaseShiftFrequency(0); }},
    {"1 kHz band 0 to +5 dB", clsDSP::EffectEqualizer,
     [](clsDSP& fx) { fx.SetEqualizerBandGainDB(3, 5); }},
    {"455 Hz band 0 to -5 dB", clsDSP::EffectEqualizer,
     [](clsDSP& fx) { fx.SetEqualizerBandGainDB(2, -5); }},
};

// A chain set up as a recording starts, the changes before it given.
clsDSP Started(std::int16_t channels, std::int32_t effect,
               const std::function<void(clsDSP&)>& set) {
  clsDSP fx;
  set(fx);
  fx.Setsamplerate(kRate);
  fx.SetChannels(channels);
  fx.SetEffectsUsed(effect);
  return fx;
}

// The tone through a chain, block after block; before block kChangeBefore, change runs.
Block Take(clsDSP& fx, std::int16_t channels, const std::function<void(clsDSP&)>& change) {
  Block take = Tone(channels);
  for (std::size_t b = 0; b < kBlocks; ++b) {
    if (b == kChangeBefore) change(fx);
    fx.ProcessSamples(std::span(take).subspan(b * kBlock, kBlock));
  }
  return take;
}

TEST(ParameterChange, NoSettingStepsASteadyTone) {
  const auto none = [](clsDSP&) {};
  for (const Move& move : kMoves) {
    for (const std::int16_t channels : {1, 2}) {
      clsDSP before = Started(channels, move.effect, none);
      clsDSP after = Started(channels, move.effect, move.set);
      clsDSP moved = Started(channels, move.effect, none);
      const Block oldWay = Take(before, channels, none);
      const Block newWay = Take(after, channels, none);
      const Block take = Take(moved, channels, move.set);
      for (std::int16_t c = 0; c < channels; ++c) {
        const int own = std::max(test::LargestSecondDifference(oldWay, channels, c),
                                 test::LargestSecondDifference(newWay, channels, c));
        const int got = test::LargestSecondDifference(take, channels, c);
        EXPECT_LE(got, own + own / 4 + 2)
            << move.name << ", " << channels << " channel(s), channel " << c << ": the tone's own "
            << own << ", the take's " << got;
      }
    }
  }
}

} // namespace
} // namespace corbelle
