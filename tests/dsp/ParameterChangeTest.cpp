// A setting changed or an effect switched on or off while a steady tone plays, as the settings
// window and the main window's boxes do while recording, must not step the sound: the take's
// second difference (s[n] - 2 s[n-1] + s[n-2], which a step of the signal shows at its full height
// while a tone's own stays small) never goes beyond what the tone shows through the chain set up
// the old way or the new way from the start. Nor may its level jump: a filter whose design jumps
// keeps its output smooth enough for the second difference, but moves the tone's level within a
// few periods, which is heard as a click; the level moves from the old way's to the new way's over
// the block.
#include "dsp/clsDSP.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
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
  std::int32_t effects; // switched on from the start
  std::function<void(clsDSP&)> set;
};

// A box ticked or unticked: the effects switched on become these.
std::function<void(clsDSP&)> Switch(std::int32_t effects) {
  return [effects](clsDSP& fx) { fx.SetEffectsUsed(effects); };
}

constexpr std::int32_t kAll =
    clsDSP::EffectAmplify | clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer;

// Each slider of the settings window moved by a page (five positions) from the chain's initial
// values (the band under the tone from where SetUp puts it), that band reset to 0 dB by a right
// click and moved all the way up, which change the tone by several dB, so that a band that jumped
// to its new design would show; and each box ticked and unticked, alone and among the others.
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
    {"455 Hz band -12 to -7 dB", clsDSP::EffectEqualizer,
     [](clsDSP& fx) { fx.SetEqualizerBandGainDB(2, -7); }},
    {"455 Hz band -12 to 0 dB", clsDSP::EffectEqualizer,
     [](clsDSP& fx) { fx.SetEqualizerBandGainDB(2, 0); }},
    {"455 Hz band -12 to +12 dB", clsDSP::EffectEqualizer,
     [](clsDSP& fx) { fx.SetEqualizerBandGainDB(2, 12); }},
    {"amplifier ticked", 0, Switch(clsDSP::EffectAmplify)},
    {"amplifier unticked", clsDSP::EffectAmplify, Switch(0)},
    {"echo ticked", 0, Switch(clsDSP::EffectEcho)},
    {"echo unticked", clsDSP::EffectEcho, Switch(0)},
    {"phase shift ticked", 0, Switch(clsDSP::EffectPhaseShift)},
    {"phase shift unticked", clsDSP::EffectPhaseShift, Switch(0)},
    {"equalizer ticked", 0, Switch(clsDSP::EffectEqualizer)},
    {"equalizer unticked", clsDSP::EffectEqualizer, Switch(0)},
    {"amplifier ticked among the others", kAll & ~clsDSP::EffectAmplify, Switch(kAll)},
    {"echo unticked among the others", kAll, Switch(kAll & ~clsDSP::EffectEcho)},
    {"phase shift ticked among the others", kAll & ~clsDSP::EffectPhaseShift, Switch(kAll)},
    {"equalizer unticked among the others", kAll, Switch(kAll & ~clsDSP::EffectEqualizer)},
    {"every box ticked", 0, Switch(kAll)},
    {"every box unticked", kAll, Switch(0)},
};

// What every take of a move starts with besides the initial values: the band under the tone at
// -12 dB, so that the equalizer's box changes the tone.
void SetUp(clsDSP& fx) { fx.SetEqualizerBandGainDB(2, -12); }

// A chain set up as a recording starts, with the move's effects and the changes before it given.
clsDSP Started(std::int16_t channels, const Move& move, const std::function<void(clsDSP&)>& set) {
  clsDSP fx;
  SetUp(fx);
  fx.SetEffectsUsed(move.effects);
  set(fx);
  fx.Setsamplerate(kRate);
  fx.SetChannels(channels);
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

// The tone's level in one channel: the peak of each run of kLevelFrames frames, about a period of
// the tone, from the second block on, when the tone's fade-in is over.
constexpr std::size_t kLevelFrames = 100;

std::vector<int> Levels(const Block& take, std::int16_t channels, std::int16_t channel) {
  const auto step = static_cast<std::size_t>(channels);
  std::vector<int> levels;
  for (std::size_t run = kBlock; run + kLevelFrames * step <= take.size();
       run += kLevelFrames * step) {
    int peak = 0;
    for (std::size_t i = run + static_cast<std::size_t>(channel); i < run + kLevelFrames * step;
         i += step)
      peak = std::max(peak, std::abs(int{take[i]}));
    levels.push_back(peak);
  }
  return levels;
}

// The largest rise or fall of the level from one run to the next.
int LargestLevelStep(const std::vector<int>& levels) {
  int largest = 0;
  for (std::size_t i = 1; i < levels.size(); ++i)
    largest = std::max(largest, std::abs(levels[i] - levels[i - 1]));
  return largest;
}

// One channel of a take against the same tone through the chain set up the old way and the new.
void ExpectNoStep(const std::string& what, const Block& oldWay, const Block& newWay,
                  const Block& take, std::int16_t channels, std::int16_t c) {
  const int own = std::max(test::LargestSecondDifference(oldWay, channels, c),
                           test::LargestSecondDifference(newWay, channels, c));
  const int got = test::LargestSecondDifference(take, channels, c);
  EXPECT_LE(got, own + own / 4 + 2)
      << what << ": the tone's own second difference " << own << ", the take's " << got;
  const std::vector<int> was = Levels(oldWay, channels, c), is = Levels(newWay, channels, c);
  const int ownStep = std::max(LargestLevelStep(was), LargestLevelStep(is));
  const int moveBy = std::abs(is.back() - was.back());
  const int gotStep = LargestLevelStep(Levels(take, channels, c));
  const int frames = static_cast<int>(kBlock) / channels;
  // Over a block the level moves a share of the way at each run; a quarter of the block for all
  // of it leaves room for a way that is not a straight line, while a jump, or a filter that
  // settles to its new design within a few periods, takes all of it at once.
  EXPECT_LE(gotStep, ownStep + moveBy * 4 * static_cast<int>(kLevelFrames) / frames + 2)
      << what << ": the level moves " << moveBy << ", the tone's own largest step " << ownStep
      << ", the take's " << gotStep;
}

TEST(ParameterChange, NoSettingStepsASteadyTone) {
  const auto none = [](clsDSP&) {};
  for (const Move& move : kMoves) {
    for (const std::int16_t channels : {1, 2}) {
      clsDSP before = Started(channels, move, none);
      clsDSP after = Started(channels, move, move.set);
      clsDSP moved = Started(channels, move, none);
      const Block oldWay = Take(before, channels, none);
      const Block newWay = Take(after, channels, none);
      const Block take = Take(moved, channels, move.set);
      for (std::int16_t c = 0; c < channels; ++c)
        ExpectNoStep(std::string(move.name) + ", " + std::to_string(channels) +
                         " channel(s), channel " + std::to_string(c),
                     oldWay, newWay, take, channels, c);
    }
  }
}

} // namespace
} // namespace corbelle
