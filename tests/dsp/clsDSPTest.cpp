#include "dsp/clsDSP.h"

#include "support/Raises.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

// Counts every allocation of this test binary, so a test can show that processing allocates none.
// The replacements stay out of line: inlined, an optimising build sees malloc meet operator
// delete and reports a mismatch that is none.
__attribute__((noinline)) void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace corbelle {
namespace {

using Block = std::vector<std::int16_t>;

using test::Noise;

Block Sine(std::size_t n, double hz, double rate, double amplitude) {
  Block v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<std::int16_t>(std::lround(
        amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  return v;
}

Block Impulse(std::size_t n, std::int16_t first) {
  Block v(n, 0);
  v[0] = first;
  return v;
}

void Start(clsDSP& fx, std::int32_t rate, std::int16_t channels, std::int32_t effects) {
  fx.Setsamplerate(rate);
  fx.SetChannels(channels);
  fx.SetEffectsUsed(effects);
}

Block Processed(clsDSP& fx, Block block) {
  fx.ProcessSamples(block);
  return block;
}

// The number of every value the chain refuses.
constexpr int kRefused = 32000;

constexpr std::int32_t kAll =
    clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectAmplify | clsDSP::EffectEqualizer;

TEST(clsDSP, StartsWithTheInitialValues) {
  const clsDSP fx;
  EXPECT_EQ(fx.samplerate(), 0);
  EXPECT_EQ(fx.Channels(), 0);
  EXPECT_EQ(fx.EffectsUsed(), 0);
  EXPECT_EQ(fx.EchoLength(), 100);
  EXPECT_EQ(fx.EchoAmp(), 0.4f);
  EXPECT_EQ(fx.AmplifyDB(), 3);
  EXPECT_EQ(fx.PhaseShiftWet(), 1.0f);
  EXPECT_EQ(fx.PhaseShiftDry(), 1.0f);
  EXPECT_EQ(fx.PhaseShiftFeedback(), 0.5f);
  EXPECT_EQ(fx.PhaseShiftSweepRate(), 1.0f);
  EXPECT_EQ(fx.PhaseShiftSweepRange(), 4.0f);
  EXPECT_EQ(fx.PhaseShiftFrequency(), 100.0f);
  EXPECT_EQ(fx.EqualizerBands(), 7);
  for (std::int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(fx.EqualizerBandGainDB(i), 0.0f);
    EXPECT_EQ(fx.EqualizerBandFrequency(i), 0) << "not designed before a rate is set";
  }
}

TEST(clsDSP, BlockPassesUnchangedWithoutEffectsOrBeforeRateAndChannels) {
  const Block noise = Noise(5120, 1);
  clsDSP none;
  Start(none, 44100, 2, 0);
  EXPECT_EQ(Processed(none, noise), noise);

  clsDSP rateOnly;
  rateOnly.Setsamplerate(44100);
  rateOnly.SetEffectsUsed(kAll);
  EXPECT_EQ(Processed(rateOnly, noise), noise);

  clsDSP channelsOnly;
  channelsOnly.SetChannels(1);
  channelsOnly.SetEffectsUsed(kAll);
  EXPECT_EQ(Processed(channelsOnly, noise), noise);
}

TEST(clsDSP, SettersRefuseOutOfRangeValuesAndKeepTheOldOnes) {
  clsDSP fx;
  Start(fx, 22050, 1, 0);
  fx.Setsamplerate(96000);
  EXPECT_EQ(fx.samplerate(), 96000);
  for (const std::int32_t rate : {0, 96001, -44100})
    EXPECT_TRUE(test::Raises([&] { fx.Setsamplerate(rate); }, kRefused, "invalid samplerate"))
        << rate;
  EXPECT_EQ(fx.samplerate(), 96000);
  fx.SetChannels(8);
  EXPECT_EQ(fx.Channels(), 8);
  for (const std::int16_t channels : {0, 9, -1})
    EXPECT_TRUE(test::Raises([&] { fx.SetChannels(channels); }, kRefused, "invalid channels"))
        << channels;
  EXPECT_EQ(fx.Channels(), 8);

  fx.SetEqualizerBandGainDB(2, 5);
  for (const std::int32_t bands : {0, 11})
    EXPECT_TRUE(test::Raises([&] { fx.SetEqualizerBands(bands); }, kRefused, "Out Of Bounds!"))
        << bands;
  EXPECT_EQ(fx.EqualizerBands(), 7);
  EXPECT_EQ(fx.EqualizerBandGainDB(2), 5);
  for (const std::int32_t index : {-1, 7}) {
    EXPECT_TRUE(
        test::Raises([&] { fx.SetEqualizerBandGainDB(index, 3); }, kRefused, "Out Of Bounds!"))
        << index;
    EXPECT_TRUE(test::Raises([&] { fx.EqualizerBandGainDB(index); }, kRefused, "Out Of Bounds!"))
        << index;
    EXPECT_TRUE(test::Raises([&] { fx.EqualizerBandFrequency(index); }, kRefused, "Out Of Bounds!"))
        << index;
  }
}

TEST(clsDSP, AmplifierAtThreeDb) {
  clsDSP fx;
  Start(fx, 44100, 2, clsDSP::EffectAmplify);
  EXPECT_EQ(Processed(fx, {10000, 20000, 23197, 23198, -23198, 0, -1}),
            (Block{14125, 28251, 32767, 32767, -32768, 0, -1}));
}

// A new gain while the sound goes on: over the next block the factor moves from 1.4125376 (3 dB)
// to 0.25118864 (-12 dB) in a straight line, frame by frame, both channels of a frame alike; the
// block after that is at the new gain.
TEST(clsDSP, AmplifierMovesToANewGainOverOneBlock) {
  clsDSP fx;
  Start(fx, 44100, 2, clsDSP::EffectAmplify);
  fx.SetAmplifyDB(-12);
  EXPECT_EQ(Processed(fx, {10000, -10000, 10000, -10000, 10000, -10000, 10000, -10000}),
            (Block{11222, -11222, 8319, -8319, 5415, -5415, 2512, -2512}));
  EXPECT_EQ(Processed(fx, {10000, -32768}), (Block{2512, -8231}));
}

TEST(clsDSP, EchoIsADecayingImpulseTrainWithTiesToEven) {
  clsDSP fx;
  fx.SetEchoLength(1); // 8 samples
  Start(fx, 8000, 1, clsDSP::EffectEcho);
  Block expected(80, 0);
  const std::int16_t train[] = {1000, 400, 160, 64, 26, 10, 4, 2, 1};
  for (std::size_t k = 0; k < std::size(train); ++k)
    expected[8 * k] = train[k];
  EXPECT_EQ(Processed(fx, Impulse(80, 1000)), expected);

  // The same impulse cut into blocks of 5: the train goes on across block boundaries.
  Start(fx, 8000, 1, clsDSP::EffectEcho);
  Block pieces = Impulse(80, 1000);
  for (std::size_t at = 0; at < pieces.size(); at += 5)
    fx.ProcessSamples(std::span(pieces).subspan(at, 5));
  EXPECT_EQ(pieces, expected);

  fx.SetEchoAmp(0.5f);
  Processed(fx, Block(8, 0)); // on its way to 0.5
  Block ties = Impulse(17, 5);
  ties[1] = 7;
  ties = Processed(fx, ties);
  EXPECT_EQ(ties[8], 2); // 2.5 -> 2
  EXPECT_EQ(ties[9], 4); // 3.5 -> 4
}

TEST(clsDSP, EchoMeetingALoudSampleIsLimited) {
  clsDSP fx;
  fx.SetEchoLength(1);
  fx.SetEchoAmp(0.9f);
  Start(fx, 8000, 1, clsDSP::EffectEcho);
  Block block = Impulse(17, 22222); // stores 20000
  block[8] = 30000;
  block = Processed(fx, block);
  EXPECT_EQ(block[8], 32767);
  EXPECT_EQ(block[16], 29490); // the limited sample is what echoes on
}

TEST(clsDSP, EchoAmpIsLimitedToNineTenths) {
  clsDSP fx;
  fx.SetEchoAmp(0.95f);
  EXPECT_EQ(fx.EchoAmp(), 0.9f);
  fx.SetEchoAmp(-0.3f);
  EXPECT_EQ(fx.EchoAmp(), -0.3f);
}

// The start of a recording (the rate and the channels set) cuts a sounding echo off; a new length
// or factor lets it sound on, and so does a box unticked and ticked again before the next block,
// which leaves the echo on for every sample.
TEST(clsDSP, OnlyTheStartOfARecordingCutsASoundingEchoOff) {
  const auto sounding = [](const std::function<void(clsDSP&)>& then) {
    clsDSP fx;
    fx.SetEchoLength(1);
    Start(fx, 8000, 1, clsDSP::EffectEcho);
    Processed(fx, Impulse(4, 1000));
    then(fx);
    return Processed(fx, Block(40, 0));
  };
  const std::function<void(clsDSP&)> starts[] = {[](clsDSP& fx) { fx.Setsamplerate(8000); },
                                                 [](clsDSP& fx) { fx.SetChannels(1); }};
  for (const auto& start : starts)
    EXPECT_EQ(sounding(start), Block(40, 0));
  const std::function<void(clsDSP&)> changes[] = {[](clsDSP& fx) { fx.SetEchoLength(2); },
                                                  [](clsDSP& fx) { fx.SetEchoAmp(0.8f); },
                                                  [](clsDSP& fx) { fx.SetEchoLength(1000); }};
  for (std::size_t k = 0; k < std::size(changes); ++k)
    EXPECT_NE(sounding(changes[k]), Block(40, 0)) << "change " << k;
  // The same length again changes nothing; nor does unticking and ticking between two blocks.
  EXPECT_EQ(sounding([](clsDSP& fx) { fx.SetEchoLength(1); })[4], 400);
  EXPECT_EQ(sounding([](clsDSP& fx) {
              fx.SetEffectsUsed(0);
              fx.SetEffectsUsed(clsDSP::EffectEcho);
            })[4],
            400);
}

// An effect switched off while it still sounds (an echo's line, the phase shifter's stages, the
// bands ringing) and on again a block later starts from silence: what it held is not replayed.
// The block that switches it off fades its output out, so silence only follows from the next.
TEST(clsDSP, AnEffectSwitchedOnStartsFromSilence) {
  for (const std::int32_t effect :
       {clsDSP::EffectEcho, clsDSP::EffectPhaseShift, clsDSP::EffectEqualizer}) {
    clsDSP fx;
    fx.SetEchoLength(500);
    fx.SetEqualizerBandGainDB(0, 12);
    Start(fx, 8000, 2, effect);
    Processed(fx, Noise(5120, 3, 8192));
    fx.SetEffectsUsed(0);
    Processed(fx, Block(5120, 0));
    fx.SetEffectsUsed(effect);
    EXPECT_EQ(Processed(fx, Block(5120, 0)), Block(5120, 0)) << "effect " << effect;
  }
}

// A click in one channel echoes in that channel only, one delay of frames later: also when the
// delay is an odd number of frames, which in one interleaved line would land on the other channel.
TEST(clsDSP, StereoEchoStaysInItsChannelADelayOfFramesLater) {
  const struct {
    std::int32_t rate, ms;
    std::size_t frames;
  } cases[] = {{44100, 100, 4410}, {11025, 200, 2205}};
  for (const auto& c : cases) {
    for (const std::size_t channel : {0u, 1u}) {
      clsDSP fx;
      fx.SetEchoLength(c.ms);
      Start(fx, c.rate, 2, clsDSP::EffectEcho);
      Block click(2 * (2 * c.frames + 10), 0);
      click[channel] = 10000;
      Block expected(click.size(), 0);
      expected[channel] = 10000;
      expected[2 * c.frames + channel] = 4000;
      expected[4 * c.frames + channel] = 1600;
      // blocks of 5120 samples, as captured
      for (std::size_t at = 0; at < click.size(); at += 5120)
        fx.ProcessSamples(
            std::span(click).subspan(at, std::min<std::size_t>(5120, click.size() - at)));
      EXPECT_EQ(click, expected) << c.rate << " Hz, channel " << channel;
    }
  }
}

// Every effect keeps one state per channel, so two channels fed alike come out alike, and each
// as the same signal does through a mono chain, even when blocks end inside a frame.
TEST(clsDSP, IdenticalChannelsComeOutAsMono) {
  clsDSP fx, mono;
  for (auto* chain : {&fx, &mono}) {
    chain->SetEchoLength(7);
    chain->SetEqualizerBandGainDB(2, 9);
    Start(*chain, 44100, chain == &fx ? 2 : 1, kAll);
  }
  const Block signal = Noise(6000, 8, 12000);
  Block stereo(2 * signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i)
    stereo[2 * i] = stereo[2 * i + 1] = signal[i];
  std::size_t at = 0;
  for (const std::size_t length : {5120u, 2001u, 4879u}) {
    fx.ProcessSamples(std::span(stereo).subspan(at, length));
    at += length;
  }
  const Block expected = Processed(mono, signal);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    ASSERT_EQ(stereo[2 * i], expected[i]) << "frame " << i;
    ASSERT_EQ(stereo[2 * i + 1], expected[i]) << "frame " << i;
  }
}

TEST(clsDSP, AmplifierRunsBeforeTheEcho) {
  clsDSP fx;
  Start(fx, 8000, 1, clsDSP::EffectAmplify | clsDSP::EffectEcho);
  fx.SetEchoLength(1);
  const Block out = Processed(fx, Impulse(9, 1000));
  EXPECT_EQ(out[0], 1413);
  EXPECT_EQ(out[8], 565); // round(1413 x 0.4), not amplified a second time
}

TEST(clsDSP, PhaseShifterKeepsSilenceSilentAndShiftsASignal) {
  clsDSP fx;
  Start(fx, 44100, 2, clsDSP::EffectPhaseShift);
  EXPECT_EQ(Processed(fx, Block(5120, 0)), Block(5120, 0));
  const Block sine = Sine(5120, 440, 44100, 8000);
  EXPECT_NE(Processed(fx, sine), sine);
}

TEST(clsDSP, PhaseShifterCarriesItsStateAcrossBlocks) {
  clsDSP whole, split;
  Start(whole, 44100, 1, clsDSP::EffectPhaseShift);
  Start(split, 44100, 1, clsDSP::EffectPhaseShift);
  const Block sine = Sine(30000, 300, 44100, 10000);
  Block pieces = sine;
  for (std::size_t at = 0; at < pieces.size(); at += 5000)
    split.ProcessSamples(std::span(pieces).subspan(at, 5000));
  EXPECT_EQ(Processed(whole, sine), pieces);
}

TEST(clsDSP, EqualizerAtZeroDbReturnsEveryBlockUnchanged) {
  clsDSP fx;
  Start(fx, 44100, 2, clsDSP::EffectEqualizer);
  const Block noise = Noise(5120, 2);
  EXPECT_EQ(Processed(fx, noise), noise);
}

TEST(clsDSP, EqualizerBand3At44100BoostsTheFirstSample) {
  clsDSP fx;
  fx.SetEqualizerBandGainDB(3, 12);
  Start(fx, 44100, 2, clsDSP::EffectEqualizer);
  EXPECT_EQ(Processed(fx, Impulse(64, 10000))[0], 11041);
}

TEST(clsDSP, BandCentresFollowTheRate) {
  const struct {
    std::int32_t rate;
    std::int32_t centres[7];
  } cases[] = {
      {44100, {80, 191, 455, 1084, 2586, 6165, 14700}},
      {22050, {80, 170, 361, 767, 1629, 3460, 7350}},
      {11025, {80, 151, 287, 542, 1026, 1942, 3675}},
      {8000, {80, 144, 257, 462, 829, 1487, 2667}},
  };
  for (const auto& c : cases) {
    clsDSP fx;
    Start(fx, c.rate, 2, 0);
    for (std::int32_t i = 0; i < 7; ++i)
      EXPECT_EQ(fx.EqualizerBandFrequency(i), c.centres[i]) << c.rate << " band " << i;
  }
  clsDSP fx;
  Start(fx, 96000, 1, 0);
  EXPECT_EQ(fx.EqualizerBandFrequency(6), 32000);
}

// A slider reports the same position more than once; a gain set again must leave the bands as
// they were, memory and all.
TEST(clsDSP, SettingABandToTheGainItHasChangesNothing) {
  clsDSP played, untouched;
  for (auto* fx : {&played, &untouched}) {
    fx->SetEqualizerBandGainDB(1, 6);
    fx->SetEqualizerBandGainDB(4, -6);
    Start(*fx, 44100, 2, clsDSP::EffectEqualizer);
    Processed(*fx, Noise(5120, 3));
  }
  played.SetEqualizerBandGainDB(4, -6);
  const Block next = Noise(5120, 4);
  EXPECT_EQ(Processed(played, next), Processed(untouched, next));
}

TEST(clsDSP, BandCountRebuildsGainsAndFilters) {
  clsDSP fx;
  Start(fx, 44100, 1, clsDSP::EffectEqualizer);
  fx.SetEqualizerBandGainDB(0, 4);
  fx.SetEqualizerBands(3);
  EXPECT_EQ(fx.EqualizerBands(), 3);
  EXPECT_EQ(fx.EqualizerBandGainDB(0), 0);
  EXPECT_EQ(fx.EqualizerBandFrequency(0), 80);
  EXPECT_EQ(fx.EqualizerBandFrequency(1), 1084);
  EXPECT_EQ(fx.EqualizerBandFrequency(2), 14700);
}

// Values beyond what the callers use must not break the chain.
TEST(clsDSP, EchoLengthThatRoundsToNothingStillEchoes) {
  for (const std::int32_t length : {0, -50}) {
    clsDSP fx;
    fx.SetEchoLength(length);
    Start(fx, 8000, 1, clsDSP::EffectEcho);
    EXPECT_EQ(fx.EchoLength(), length);
    EXPECT_EQ(Processed(fx, Impulse(3, 1000)), (Block{1000, 400, 160})) << length;
  }
}

TEST(clsDSP, NegativePhaseShiftFrequencyActsAsZero) {
  clsDSP negative, zero;
  for (auto* fx : {&negative, &zero})
    Start(*fx, 44100, 2, clsDSP::EffectPhaseShift);
  negative.SetPhaseShiftFrequency(-10);
  zero.SetPhaseShiftFrequency(0);
  EXPECT_EQ(negative.PhaseShiftFrequency(), -10);
  const Block noise = Noise(5120, 5, 8000);
  for (int i = 0; i < 20; ++i) {
    const Block out = Processed(negative, noise);
    ASSERT_EQ(out, Processed(zero, noise)) << "block " << i;
  }
}

// A frequency set to 0 or below while a tone plays holds the sweep at 0 Hz, where the stages
// would keep what they held as a lasting offset; silence that follows must come out silent
// within one block.
TEST(clsDSP, SilenceStaysSilentAfterTheFrequencyIsSetToZeroOrBelow) {
  const Block tone = Sine(2800, 440, 8000, 16000); // 0.35 s
  for (const std::int16_t channels : {1, 2}) {
    for (const float frequency : {0.0f, -10.0f}) {
      clsDSP fx;
      Start(fx, 8000, channels, clsDSP::EffectPhaseShift);
      Block played(channels * tone.size());
      for (std::size_t i = 0; i < played.size(); ++i)
        played[i] = tone[i / static_cast<std::size_t>(channels)];
      Processed(fx, played);
      fx.SetPhaseShiftFrequency(frequency);
      Processed(fx, played);
      Processed(fx, Block(5120, 0));
      EXPECT_EQ(Processed(fx, Block(5120, 0)), Block(5120, 0))
          << channels << " channel(s), " << frequency << " Hz";
    }
  }
}

TEST(clsDSP, SingleBandSitsAt80Hz) {
  clsDSP fx;
  Start(fx, 44100, 1, clsDSP::EffectEqualizer);
  fx.SetEqualizerBands(1);
  fx.SetEqualizerBandGainDB(0, 12);
  EXPECT_EQ(fx.EqualizerBandFrequency(0), 80);
  const Block bass = Sine(44100, 80, 44100, 2000);
  const Block out = Processed(fx, bass);
  EXPECT_NEAR(out[44100 - 276], 4 * bass[44100 - 276], 60); // +12 dB, four times the level
}

TEST(clsDSP, BandsThatCannotBeDesignedAtVeryLowRatesPassTheBlock) {
  for (const std::int32_t rate : {1, 100, 200, 239}) {
    clsDSP fx;
    Start(fx, rate, 1, clsDSP::EffectEqualizer);
    for (std::int32_t i = 0; i < 7; ++i)
      fx.SetEqualizerBandGainDB(i, 12);
    const Block noise = Noise(4000, 6);
    EXPECT_EQ(Processed(fx, noise), noise) << rate;
  }
}

// A chain pushed to absurd values, while it runs and through the start of a recording, and then
// set back to sane ones must sound like a chain that never saw them: no state left at infinity or
// NaN, no silence, no stuck full scale. The phase
// shifter keeps its stages across setters, so a different past leaves differences of a few units
// that the equalizer's long low bands carry on for a while; damage would show as thousands.
TEST(clsDSP, ExtremeValuesLeaveNoLastingDamage) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::function<void(clsDSP&)> extremes[] = {
      [](clsDSP& fx) { fx.SetEchoLength(0); },
      [](clsDSP& fx) { fx.SetEchoLength(std::numeric_limits<std::int32_t>::min()); },
      [&](clsDSP& fx) { fx.SetEchoAmp(-inf); },
      [&](clsDSP& fx) { fx.SetEchoAmp(nan); },
      [](clsDSP& fx) { fx.SetEchoAmp(-5); },
      [](clsDSP& fx) { fx.SetAmplifyDB(std::numeric_limits<std::int32_t>::max()); },
      [](clsDSP& fx) { fx.SetAmplifyDB(std::numeric_limits<std::int32_t>::min()); },
      [](clsDSP& fx) { fx.SetPhaseShiftFeedback(5); },
      [](clsDSP& fx) { fx.SetPhaseShiftFeedback(-1.5f); },
      [](clsDSP& fx) { fx.SetPhaseShiftFeedback(1); },
      [](clsDSP& fx) { fx.SetPhaseShiftSweepRate(1e30f); },
      [](clsDSP& fx) { fx.SetPhaseShiftSweepRate(-1e30f); },
      [](clsDSP& fx) { fx.SetPhaseShiftSweepRange(1000); },
      [](clsDSP& fx) { fx.SetPhaseShiftSweepRange(-1000); },
      [](clsDSP& fx) { fx.SetPhaseShiftFrequency(1e30f); },
      [&](clsDSP& fx) { fx.SetPhaseShiftFrequency(inf); },
      [&](clsDSP& fx) { fx.SetPhaseShiftFrequency(nan); },
      [](clsDSP& fx) { fx.SetPhaseShiftFrequency(-150); },
      [](clsDSP& fx) { fx.SetPhaseShiftWet(1e30f); },
      [&](clsDSP& fx) { fx.SetPhaseShiftDry(nan); },
      [](clsDSP& fx) { fx.SetEqualizerBandGainDB(3, 1000); },
      [](clsDSP& fx) { fx.SetEqualizerBandGainDB(3, -1000); },
      [&](clsDSP& fx) { fx.SetEqualizerBandGainDB(0, nan); },
      [](clsDSP& fx) { fx.SetEqualizerBandGainDB(6, 250); },
      [](clsDSP& fx) { fx.Setsamplerate(1); },
      [](clsDSP& fx) { fx.Setsamplerate(150); },
      [](clsDSP& fx) { fx.SetEqualizerBands(10); },
  };
  // Set before the start of a recording, which restarts the sweep: the sweep goes on from where it
  // was across every other setting, so only a start puts it in step with a fresh chain's.
  const auto sane = [](clsDSP& fx) {
    fx.SetEchoLength(30);
    fx.SetEchoAmp(0.4f);
    fx.SetAmplifyDB(3);
    fx.SetPhaseShiftWet(1);
    fx.SetPhaseShiftDry(1);
    fx.SetPhaseShiftFeedback(0.5f);
    fx.SetPhaseShiftSweepRate(1);
    fx.SetPhaseShiftSweepRange(4);
    fx.SetPhaseShiftFrequency(100);
    if (fx.EqualizerBands() != 7) fx.SetEqualizerBands(7);
    for (std::int32_t i = 0; i < 7; ++i)
      fx.SetEqualizerBandGainDB(i, static_cast<float>(i - 3));
    Start(fx, 44100, 2, kAll);
  };
  const Block sine = Sine(5120, 997, 44100, 6000);
  for (std::size_t k = 0; k < std::size(extremes); ++k) {
    clsDSP fx;
    sane(fx);
    extremes[k](fx);
    for (unsigned b = 0; b < 8; ++b) {
      if (b == 4) fx.SetChannels(2);
      Processed(fx, Noise(5120, b));
    }

    sane(fx);
    clsDSP fresh;
    sane(fresh);
    for (int b = 0; b < 6; ++b) {
      Processed(fx, sine);
      Processed(fresh, sine);
    }
    const Block got = Processed(fx, sine);
    const Block want = Processed(fresh, sine);
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(got[i] - want[i]));
    EXPECT_LE(worst, 16) << "extreme case " << k;
  }
}

// The same for 16-bit and for float blocks, in stereo and in eight channels.
template <class Sample> void ExpectProcessingAllocatesNothing(std::int16_t channels) {
  clsDSP fx;
  Start(fx, 44100, channels, kAll);
  for (std::int32_t i = 0; i < 7; ++i)
    fx.SetEqualizerBandGainDB(i, 6);
  const Block noise = Noise(5120, 7);
  std::vector<Sample> block(noise.begin(), noise.end());
  if constexpr (std::is_same_v<Sample, float>)
    for (auto& s : block)
      s /= 32768;
  const long before = g_allocations.load();
  for (int i = 0; i < 10; ++i)
    fx.ProcessSamples(std::span(block));
  EXPECT_EQ(g_allocations.load(), before);
  // Nor does the block after a change of every effect, which takes its own way there.
  fx.SetAmplifyDB(-3);
  fx.SetEchoLength(700);
  fx.SetEchoAmp(0.7f);
  fx.SetPhaseShiftFeedback(-0.5f);
  fx.SetPhaseShiftFrequency(0);
  fx.SetEqualizerBandGainDB(3, -12);
  const long changed = g_allocations.load();
  fx.ProcessSamples(std::span(block));
  EXPECT_EQ(g_allocations.load(), changed);
}

TEST(clsDSP, ProcessingAllocatesNothing) {
  for (const std::int16_t channels : {2, 8}) {
    ExpectProcessingAllocatesNothing<std::int16_t>(channels);
    ExpectProcessingAllocatesNothing<float>(channels);
  }
}

} // namespace
} // namespace corbelle
