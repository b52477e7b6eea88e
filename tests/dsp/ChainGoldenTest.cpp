// The effect chain against its plain reference, sample by sample, and output fingerprints of the
// chain and of the band filter, recorded from the arithmetic as first written. The per-sample
// loops are tuned for speed; every change to them must leave every output sample as it was, at
// every usual rate, mono and stereo, across blocks of any length and through the paths that
// limit, turn the sweep and restart a phase shifter that ran away.
#include "ReferenceChain.h"
#include "dsp/IIRFilter.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/clsDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {
namespace {

// A generator of our own, so that the input never depends on a library's distributions.
class SplitMix {
public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform over -amplitude .. amplitude - 1 (amplitude a power of two up to 32768).
  std::int16_t Sample(int amplitude) {
    const auto v = static_cast<int>(Next() >> 48) % (2 * amplitude);
    return static_cast<std::int16_t>(v - amplitude);
  }

private:
  std::uint64_t state_;
};

// 64-bit FNV-1a over the samples' little-endian bytes.
class Fnv64 {
public:
  void Add(std::span<const std::int16_t> samples) {
    for (const std::int16_t s : samples) {
      const auto u = static_cast<std::uint16_t>(s);
      Byte(static_cast<std::uint8_t>(u & 0xFF));
      Byte(static_cast<std::uint8_t>(u >> 8));
    }
  }
  void Add(std::span<const std::uint8_t> samples) {
    for (const std::uint8_t b : samples)
      Byte(b);
  }
  std::uint64_t Value() const { return hash_; }

private:
  void Byte(std::uint8_t b) { hash_ = (hash_ ^ b) * 0x100000001B3ull; }
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

struct ChainSettings {
  const char* name;
  std::int32_t effects;
  std::int32_t amplifyDb;
  std::int32_t echoMs;
  float echoAmp;
  // wet, dry, feedback, sweep rate, sweep range, frequency
  std::array<float, 6> phase;
  std::int32_t bands;
  std::array<float, 10> gains;
  int amplitude; // of the input noise
};

constexpr std::int32_t kAll =
    clsDSP::EffectAmplify | clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer;

const ChainSettings kSettings[] = {
    // What the benchmark runs: the defaults and seven bands, all non-zero.
    {"defaults",
     kAll,
     3,
     100,
     0.4f,
     {1, 1, 0.5f, 1, 4, 100},
     7,
     {3, -2, 4, -3, 2, -4, 5, 0, 0, 0},
     8192},
    // Full-scale input driven into the limits by every effect, a fast wide sweep that turns many
    // times, negative feedback, ten bands (two vectors and a half-empty one), odd delay.
    {"loud",
     kAll,
     12,
     37,
     0.9f,
     {0.7f, 0.5f, -0.8f, 5, 6, 40},
     10,
     {12, -12, 9, -7, 12, 11, -12, 6, -3, 12},
     32768},
    // Echo and phase shift only, a sweep that starts from 0 Hz, then three bands with a gap.
    {"partial",
     clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer,
     0,
     3,
     -0.6f,
     {1.3f, -0.4f, 0.25f, 0.3f, 2, -5},
     3,
     {-6, 0, 8, 0, 0, 0, 0, 0, 0, 0},
     2048},
    // Feedback beyond 1: the stages run away, and the chain must restart them the same way.
    {"runaway",
     clsDSP::EffectPhaseShift | clsDSP::EffectAmplify,
     -6,
     100,
     0.4f,
     {1, 1, 1.7f, 2, 3, 150},
     7,
     {},
     16384},
};

constexpr std::int32_t kRates[] = {8000, 11025, 22050, 44100};

// Block lengths as captured blocks come (5120), with odd lengths among them.
constexpr std::size_t kBlockLengths[] = {5120, 5120, 333,  5120, 1,    5120, 5120, 4097, 5120,
                                         5120, 5120, 5120, 2,    5120, 5120, 5120, 5120, 5120};

// Every setting of the settings window, as its sliders set them.
void SetParameters(clsDSP& fx, const ChainSettings& s) {
  for (std::int32_t i = 0; i < s.bands; ++i)
    fx.SetEqualizerBandGainDB(i, s.gains[static_cast<std::size_t>(i)]);
  fx.SetAmplifyDB(s.amplifyDb);
  fx.SetEchoLength(s.echoMs);
  fx.SetEchoAmp(s.echoAmp);
  fx.SetPhaseShiftWet(s.phase[0]);
  fx.SetPhaseShiftDry(s.phase[1]);
  fx.SetPhaseShiftFeedback(s.phase[2]);
  fx.SetPhaseShiftSweepRate(s.phase[3]);
  fx.SetPhaseShiftSweepRange(s.phase[4]);
  fx.SetPhaseShiftFrequency(s.phase[5]);
}

clsDSP MakeChain(const ChainSettings& s, std::int32_t rate, std::int16_t channels) {
  clsDSP fx;
  fx.SetEqualizerBands(s.bands);
  SetParameters(fx, s);
  fx.Setsamplerate(rate);
  fx.SetChannels(channels);
  fx.SetEffectsUsed(s.effects);
  return fx;
}

test::ReferenceSettings ReferenceOf(const ChainSettings& s, std::int32_t rate,
                                    std::int16_t channels) {
  test::ReferenceSettings r;
  r.samplerate = rate;
  r.channels = channels;
  r.effects = s.effects;
  r.amplifyDb = s.amplifyDb;
  r.echoMs = s.echoMs;
  r.echoAmp = std::min(s.echoAmp, 0.9f);
  r.wet = s.phase[0];
  r.dry = s.phase[1];
  r.feedback = s.phase[2];
  r.sweepRate = s.phase[3];
  r.sweepRange = s.phase[4];
  r.frequency = s.phase[5];
  r.gainsDb.assign(s.gains.begin(), s.gains.begin() + s.bands);
  return r;
}

// The input of a case: blocks of kBlockLengths, noise of the settings' amplitude.
template <class Each>
void ForEachInputBlock(const ChainSettings& s, std::int32_t rate, std::int16_t channels,
                       Each each) {
  SplitMix noise(static_cast<std::uint64_t>(rate) * 4 + static_cast<std::uint64_t>(channels));
  std::vector<std::int16_t> block;
  for (const std::size_t length : kBlockLengths) {
    block.resize(length);
    for (auto& v : block)
      v = noise.Sample(s.amplitude);
    each(block);
  }
}

// Where a run with changes moves the settings while the sound goes on: before a block of 333
// samples (so that the next one starts inside a stereo frame), of one sample, and of 5120. The
// k-th change moves every setting of the settings window to those of the row k + 1 places further
// on in kSettings, keeping the row's effects and band count: gains up and down, echoes longer and
// shorter, the phase shift's frequency to 0 Hz and back, feedback turned over.
constexpr std::size_t kChangeBefore[] = {2, 4, 8};

ChainSettings Moved(std::size_t row, std::size_t change) {
  const ChainSettings& s = kSettings[row];
  ChainSettings moved = kSettings[(row + change + 1) % std::size(kSettings)];
  moved.effects = s.effects;
  moved.bands = s.bands;
  return moved;
}

// The row's input through the chain block after block, with the changes when moving; each block
// is handed to each, as it came and as processed, with the settings moved to before it if they
// were.
template <class Each>
void RunRow(std::size_t row, std::int32_t rate, std::int16_t channels, bool moving, Each each) {
  const ChainSettings& s = kSettings[row];
  clsDSP fx = MakeChain(s, rate, channels);
  std::size_t b = 0, changes = 0;
  ForEachInputBlock(s, rate, channels, [&](std::vector<std::int16_t>& block) {
    ChainSettings moved;
    const bool change = moving && changes < std::size(kChangeBefore) && kChangeBefore[changes] == b;
    ++b;
    if (change) {
      moved = Moved(row, changes++);
      SetParameters(fx, moved);
    }
    const std::vector<std::int16_t> input = block;
    fx.ProcessSamples(block);
    each(input, block, change ? &moved : nullptr);
  });
}

std::uint64_t ChainFingerprint(std::size_t row, std::int32_t rate, std::int16_t channels,
                               bool moving) {
  Fnv64 hash;
  RunRow(row, rate, channels, moving,
         [&](const std::vector<std::int16_t>&, const std::vector<std::int16_t>& out,
             const ChainSettings*) { hash.Add(std::span<const std::int16_t>(out)); });
  return hash.Value();
}

// One row per settings of kSettings, in its order: the run as it is, then the same run with the
// settings moved three times while the sound goes on (see kChangeBefore); in each, rate after rate
// of kRates, each mono then stereo. Of the runs as they are, the mono ones were recorded from the
// chain before any tuning, the stereo ones from the plain reference once each channel had its own
// state; the moved ones once the chain matched its reference with changes.
const std::uint64_t kChainHashes[][2][2 * std::size(kRates)] = {
    {{0xf2585d3c2e64bb9a, 0xef943874cebc4bc5, 0x1459efa1c37117de, 0x2d6956f63432e2a2,
      0xa179b47b0781beb8, 0x1230aa612bbbe41f, 0xf7f65ede1c8410d1, 0x8d8d6c80ad3f43e8},
     {0xd14859b4fafbcc78, 0xa34f371e64942e34, 0xe4887d0daeca5245, 0x30e851bc0fd61449,
      0xd4c1c4325534b8ad, 0xf98534f78f39e1e4, 0x23df8048ff7eabf1, 0xaf240747c0fa272d}},
    {{0x5d22c7bb62932ba4, 0x4daaaf42fe54412e, 0xc1ca4f48d8e07893, 0xbaa8f778d58b2459,
      0xbc31e509c15c0296, 0xffe9b5d07a7001bd, 0xb54b15ac3e72d0ee, 0xff2f7047b89b9df3},
     {0x74f7e66e3d2ff99, 0x49625aeb7b507271, 0x9406b4b33e819932, 0xa26b934b5a03ffd0,
      0xa603548decf2918b, 0x2bb927591079c3d8, 0xd9a14a9063a78d5e, 0x1ab888b59e7fb653}},
    {{0xddfff9ad6f6a32ef, 0xcb44008e4748d956, 0xe0ab3e8a7699b8bb, 0x5f97a656c456ce55,
      0xcf1bb522d0d42eaf, 0x1d9ea309b11188fd, 0xcc284ec28152204d, 0x7f1a5aeb2e31d69b},
     {0xf43adeaa8aad084d, 0xd5b05a28533dabba, 0x199352f9cf20700f, 0x4c4aa204ef3f6daf,
      0xc6d53e9b91e8f188, 0xf1bfa926f0c4f374, 0x1f8cf938f93dac0d, 0x8b2491b90f45b8f4}},
    {{0xfe29388fd2e89b0e, 0x3eeea92dfc9ad162, 0xb06c59bcb3839d04, 0x1459818fdb3c440d,
      0x9acd89bfa5ab9a0e, 0x4d77a2b886b93ab4, 0x5e9d952ba825162e, 0x1705e2b48bb1e4b1},
     {0x890b032162990fef, 0x9f9419f2cc92a6f0, 0x435cd9d57449d352, 0x938eea50147cf069,
      0x7adad294123a88de, 0xaf4fe55057c5d32f, 0xda5a07a92ffe8d43, 0x10a91fd6d3fbd3b0}},
};

// The chain and its plain reference over the same input, every sample compared, with the
// settings moved while the sound goes on; a difference names the first sample that differs.
TEST(ChainGolden, EverySampleEqualsThePlainReference) {
  for (std::size_t row = 0; row < std::size(kSettings); ++row) {
    const ChainSettings& s = kSettings[row];
    for (const std::int32_t rate : kRates) {
      for (const std::int16_t channels : {1, 2}) {
        test::ReferenceChain reference(ReferenceOf(s, rate, channels));
        std::size_t done = 0; // samples of the earlier blocks
        bool same = true;
        RunRow(row, rate, channels, true,
               [&](const std::vector<std::int16_t>& input, const std::vector<std::int16_t>& got,
                   const ChainSettings* moved) {
                 if (!same) return;
                 if (moved != nullptr) reference.Change(ReferenceOf(*moved, rate, channels));
                 std::vector<std::int16_t> expected = input;
                 reference.Process(expected);
                 const auto [want, at] =
                     std::mismatch(expected.begin(), expected.end(), got.begin());
                 if (want != expected.end()) {
                   const auto sample = done + static_cast<std::size_t>(want - expected.begin());
                   ADD_FAILURE() << s.name << " at " << rate << " Hz, " << channels
                                 << " channel(s): sample " << sample << " (frame "
                                 << sample / channels << ", channel " << sample % channels
                                 << ") expected " << *want << ", got " << *at;
                   same = false;
                 }
                 done += got.size();
               });
      }
    }
  }
}

TEST(ChainGolden, EveryOutputSampleIsAsRecorded) {
  static_assert(std::size(kChainHashes) == std::size(kSettings));
  for (std::size_t i = 0; i < std::size(kSettings); ++i) {
    for (std::size_t r = 0; r < std::size(kRates); ++r) {
      for (const std::int16_t channels : {1, 2}) {
        const std::size_t column = 2 * r + static_cast<std::size_t>(channels - 1);
        for (const bool moving : {false, true}) {
          const std::uint64_t got = ChainFingerprint(i, kRates[r], channels, moving);
          EXPECT_EQ(got, kChainHashes[i][moving ? 1 : 0][column])
              << kSettings[i].name << (moving ? ", moved," : "") << " at " << kRates[r] << " Hz, "
              << channels << " channel(s): 0x" << std::hex << got;
        }
      }
    }
  }
}

// The band filter alone, 16-bit and 8-bit, for the four designs it has.
TEST(ChainGolden, BandFilterOutputIsAsRecorded) {
  struct Design {
    std::int32_t type;
    float gain, freq, rate, bw;
    std::uint64_t hash16, hash8;
  };
  const Design designs[] = {
      {IIRFilter::LowPass, 0, 1000, 44100, 1, 0x50140351a68180d6, 0xb79b9426df9d0c76},
      {IIRFilter::HighPass, 0, 300, 8000, 0.5f, 0xfd9eac001f5a4441, 0x8041e5dc83f7122b},
      {IIRFilter::BandPass, 0, 2500, 22050, 2, 0x4d00f7dd850e4a8, 0x464279e3d89494c9},
      {IIRFilter::PeakingEQ, 12, 1084.435f, 44100, 1.303394f, 0xb9bf8ea75afe12e,
       0x755446be13d01fba},
  };
  for (const Design& d : designs) {
    IIRFilter filter16, filter8;
    filter16.CreateBiquadIIR(d.type, d.gain, d.freq, d.rate, d.bw);
    filter8.CreateBiquadIIR(d.type, d.gain, d.freq, d.rate, d.bw);
    SplitMix noise(static_cast<std::uint64_t>(d.type) + 100);
    Fnv64 hash16, hash8;
    for (const std::size_t length : kBlockLengths) {
      std::vector<std::int16_t> block(length);
      std::vector<std::uint8_t> bytes(length);
      for (std::size_t k = 0; k < length; ++k) {
        block[k] = noise.Sample(32768);
        bytes[k] = static_cast<std::uint8_t>((block[k] >> 8) + 128);
      }
      filter16.ProcessSamples_16bit(block);
      filter8.ProcessSamples_8bit(bytes);
      hash16.Add(std::span<const std::int16_t>(block));
      hash8.Add(std::span<const std::uint8_t>(bytes));
    }
    EXPECT_EQ(hash16.Value(), d.hash16)
        << "type " << d.type << ": 0x" << std::hex << hash16.Value();
    EXPECT_EQ(hash8.Value(), d.hash8) << "type " << d.type << ": 0x" << std::hex << hash8.Value();
  }
}

// With the phase shifter and the equalizer both on, the chain feeds each shifted sample straight
// into the bands; that must give what the phase shifter over the block and then the equalizer over
// it give, for any block length, also when the rate leaves no band that can be designed.
TEST(ChainGolden, PhaseShiftIntoEqualizerEqualsOneAfterTheOther) {
  const auto make = [](std::int32_t rate, std::int32_t effects) {
    clsDSP fx;
    for (std::int32_t i = 0; i < 7; ++i)
      fx.SetEqualizerBandGainDB(i, static_cast<float>(12 - 4 * i));
    fx.SetPhaseShiftFeedback(-0.7f);
    fx.SetPhaseShiftSweepRate(9);
    fx.Setsamplerate(rate);
    fx.SetChannels(2);
    fx.SetEffectsUsed(effects);
    return fx;
  };
  // At 200 Hz every band passes the block unchanged.
  for (const std::int32_t rate : {44100, 8000, 200}) {
    clsDSP both = make(rate, clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer);
    clsDSP shifter = make(rate, clsDSP::EffectPhaseShift);
    clsDSP bands = make(rate, clsDSP::EffectEqualizer);
    SplitMix noise(static_cast<std::uint64_t>(rate));
    for (const std::size_t length : kBlockLengths) {
      std::vector<std::int16_t> got(length);
      for (auto& v : got)
        v = noise.Sample(32768);
      std::vector<std::int16_t> expected = got;
      both.ProcessSamples(got);
      shifter.ProcessSamples(expected);
      bands.ProcessSamples(expected);
      ASSERT_EQ(got, expected) << rate << " Hz, block of " << length;
    }
  }
}

// The loops scale a sample to about +-1 without dividing; that must be the division's result for
// every value a sample can take.
TEST(ChainGolden, ScalingASampleEqualsDividingIt) {
  for (int s = -32768; s <= 32767; ++s) {
    volatile double v = s; // keeps the compiler from folding either side
    ASSERT_EQ(dsp::SampleToUnit(v), v / 32767.0) << s;
  }
}

} // namespace
} // namespace corbelle
