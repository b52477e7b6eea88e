/*
 * Checks the single band filter from its design to its output: coefficients against known values,
 * frequency response against theory, then 16-bit and 8-bit blocks. A design turns type, gain,
 * frequency, rate and bandwidth into coefficients and clears the filter memory. Processing changes
 * a block in place and carries that memory to the next block. Several tests therefore run two
 * equal filters side by side, where any difference in memory shows up in the samples.
 */
#include "dsp/IIRFilter.h"

#include "support/Raises.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace corbelle {
namespace {

using test::Noise;

// |H| of the designed filter at a frequency, from its coefficients.
double Magnitude(const IIRFilter& f, double hz, double rate) {
  const auto& c = f.Coefficients();
  // The response is H(z) on the unit circle. At 0 Hz z1 is 1, and at half the rate it is -1, so
  // those two ends reduce to plain sums of the coefficients. The leading 1.0 of the denominator
  // stands for a0, which the design has already divided out.
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((double{c.b0} + double{c.b1} * z1 + double{c.b2} * z2) /
                  (1.0 + double{c.a1} * z1 + double{c.a2} * z2));
}

IIRFilter Designed(std::int32_t type, float gain, float freq, float rate, float bw) {
  IIRFilter f;
  f.CreateBiquadIIR(type, gain, freq, rate, bw);
  return f;
}

TEST(IIRFilter, PeakingAt1084HzMatchesTheKnownCoefficientsAndFirstSample) {
  IIRFilter f = Designed(IIRFilter::PeakingEQ, 12, 1084.435f, 44100, 1.303394f);
  const auto& c = f.Coefficients();
  // The tolerances are half a unit in the last digit given: 1.10412 is known to within 5e-6.
  EXPECT_NEAR(c.b0, 1.10412, 5e-6);
  EXPECT_NEAR(c.b1, -1.90715, 5e-6);
  // A peaking filter has the same middle coefficient above and below the fraction, so the two must
  // be equal to the last bit.
  EXPECT_EQ(c.b1, c.a1);
  EXPECT_NEAR(c.b2, 0.826025, 5e-7);
  EXPECT_NEAR(c.a2, 0.930146, 5e-7);
  EXPECT_EQ(f.samplerate(), 44100);
  EXPECT_EQ(f.IIRType(), IIRFilter::PeakingEQ);

  std::vector<std::int16_t> block(16, 0);
  // With empty memory the first output is b0 times the input: 1.10412 * 10000 = 11041.2, stored as
  // 11041.
  block[0] = 10000;
  f.ProcessSamples_16bit(block);
  EXPECT_EQ(block[0], 11041);
}

TEST(IIRFilter, LowPassAt1000HzMatchesTheKnownCoefficients) {
  // These values also give a gain of 1 at 0 Hz: b0 + b1 + b2 = 0.019293, and 1 + a1 + a2 is the
  // same.
  const auto c = Designed(IIRFilter::LowPass, 0, 1000, 44100, 1).Coefficients();
  EXPECT_NEAR(c.b0, 0.0048233, 5e-8);
  EXPECT_EQ(c.b0, c.b2);
  EXPECT_NEAR(c.b1, 0.0096466, 5e-8);
  EXPECT_NEAR(c.a1, -1.88478, 5e-6);
  EXPECT_NEAR(c.a2, 0.904073, 5e-7);
}

TEST(IIRFilter, EachTypeHasTheResponseOfItsKind) {
  const double rate = 48000, fc = 2000;
  // In the bandwidth form, low- and high-pass peak at Q = 1 / (2 sinh(ln2 / 2 bw w0 / sin w0)) at
  // the corner.
  const double w0 = 2 * std::numbers::pi * fc / rate;
  // With a bandwidth of one octave this is about 1.40, so both filters rise above 1 at the corner.
  const double q = 1 / (2 * std::sinh(std::numbers::ln2 / 2 * w0 / std::sin(w0)));
  const struct {
    std::int32_t type;
    float gain;
    double dc, centre, nyquist; // expected |H|
  } cases[] = {
      {IIRFilter::LowPass, 0, 1, q, 0},
      {IIRFilter::HighPass, 0, 0, q, 1},
      {IIRFilter::BandPass, 0, 0, 1, 0},
      {IIRFilter::PeakingEQ, 6, 1, std::pow(10.0, 6.0 / 20), 1},
      {IIRFilter::PeakingEQ, -12, 1, std::pow(10.0, -12.0 / 20), 1},
  };
  // The peaking filter reaches its gain only at the centre, 6 dB being a factor of about 1.995,
  // and returns to 1 at both ends of the spectrum.
  for (const auto& k : cases) {
    const IIRFilter f = Designed(k.type, k.gain, static_cast<float>(fc), rate, 1);
    EXPECT_NEAR(Magnitude(f, 0, rate), k.dc, 1e-4) << k.type;
    EXPECT_NEAR(Magnitude(f, fc, rate), k.centre, 1e-3) << k.type;
    EXPECT_NEAR(Magnitude(f, rate / 2, rate), k.nyquist, 1e-4) << k.type;
    EXPECT_TRUE(f.IsStable());
  }
}

TEST(IIRFilter, PeakingAtZeroDbReturnsEveryBlockUnchanged) {
  // At 0 dB the numerator equals the denominator, so the filter has nothing to change. The check
  // is for exact equality, which also covers the scaling to about +-1 and the rounding back.
  IIRFilter f = Designed(IIRFilter::PeakingEQ, 0, 1084.435f, 44100, 1.303394f);
  auto block = Noise(20000, 1);
  block[5] = -32768; // x slightly below -1 comes back as -32768
  block[6] = 32767;
  const auto original = block;
  f.ProcessSamples_16bit(block);
  EXPECT_EQ(block, original);

  // Every possible byte occurs once.
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const auto originalBytes = bytes;
  f.ProcessSamples_8bit(bytes);
  EXPECT_EQ(bytes, originalBytes);
}

TEST(IIRFilter, EightBitSamplesAreCentredOn128) {
  IIRFilter f = Designed(IIRFilter::LowPass, 0, 500, 8000, 1);
  // 200 lies 72 above the centre. The filter starts from silence, so only the last sample, half a
  // second in, is compared.
  std::vector<std::uint8_t> block(4000, 200);
  f.ProcessSamples_8bit(block);
  EXPECT_EQ(block.back(), 200); // a low-pass passes DC unchanged once settled

  IIRFilter cut = Designed(IIRFilter::HighPass, 0, 500, 8000, 1);
  std::vector<std::uint8_t> dc(4000, 10);
  cut.ProcessSamples_8bit(dc);
  EXPECT_EQ(dc.back(), 128); // and a high-pass removes it, leaving silence
}

TEST(IIRFilter, OutputIsLimitedToTheSampleRange) {
  // 24 dB is a factor of almost 16, which takes the 30000 sine far beyond 16 bits. Both extremes
  // must stop at the limit; a wrapped value would change sign.
  IIRFilter f = Designed(IIRFilter::PeakingEQ, 24, 1000, 44100, 2);
  std::vector<std::int16_t> block(4410);
  // 4410 samples hold 100 whole periods of the sine, enough to reach both limits.
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::int16_t>(30000 * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
  f.ProcessSamples_16bit(block);
  EXPECT_EQ(*std::max_element(block.begin(), block.end()), 32767);
  EXPECT_EQ(*std::min_element(block.begin(), block.end()), -32768);

  std::vector<std::uint8_t> bytes(4410);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] =
        static_cast<std::uint8_t>(128 + 120 * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
  f.ProcessSamples_8bit(bytes);
  EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), 255);
  EXPECT_EQ(*std::min_element(bytes.begin(), bytes.end()), 0);
}

TEST(IIRFilter, StateCarriesOverFromBlockToBlock) {
  IIRFilter whole = Designed(IIRFilter::PeakingEQ, 9, 700, 22050, 1.1f);
  // Copied before any block is processed, so both filters start with the same empty memory.
  IIRFilter split = whole;
  auto a = Noise(5000, 2, 8000);
  auto b = a;
  whole.ProcessSamples_16bit(a);
  // 5000 is no multiple of 777, so the last piece has only 338 samples.
  for (std::size_t at = 0; at < b.size(); at += 777)
    split.ProcessSamples_16bit(std::span(b).subspan(at, std::min<std::size_t>(777, b.size() - at)));
  EXPECT_EQ(a, b);
}

TEST(IIRFilter, DisabledFilterLeavesBlockAndStateUntouched) {
  IIRFilter f = Designed(IIRFilter::PeakingEQ, 12, 1000, 44100, 1);
  IIRFilter reference = f;
  // Both filters are warmed up with the same noise. Without that the memory would be empty, and a
  // disabled filter that cleared it would go unnoticed.
  auto warm = Noise(100, 3);
  f.ProcessSamples_16bit(warm);
  auto same = Noise(100, 3);
  reference.ProcessSamples_16bit(same);

  f.SetEnabled(false);
  auto block = Noise(500, 4);
  const auto original = block;
  f.ProcessSamples_16bit(block);
  EXPECT_EQ(block, original);
  std::vector<std::uint8_t> bytes(50, 7);
  f.ProcessSamples_8bit(bytes);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(50, 7));

  f.SetEnabled(true);
  // The reference never saw the block passed while disabled. Equal output now shows that the block
  // left no trace in the memory of the other filter.
  auto next = Noise(500, 5);
  auto expected = next;
  f.ProcessSamples_16bit(next);
  reference.ProcessSamples_16bit(expected);
  EXPECT_EQ(next, expected);
}

TEST(IIRFilter, SettersRedesignOnlyOnceARateIsKnown) {
  IIRFilter f;
  f.SetBandwidth(1);
  f.SetFrequency(1000);
  EXPECT_EQ(f.Frequency(), 1000);
  EXPECT_EQ(f.Coefficients().b0, 0); // nothing designed without a rate
  // Setting the rate designs the filter from the frequency and bandwidth stored earlier. No type
  // was set, so the comparison also fixes low-pass as the default.
  f.Setsamplerate(44100);
  const auto designed = Designed(IIRFilter::LowPass, 0, 1000, 44100, 1).Coefficients();
  EXPECT_EQ(f.Coefficients().b0, designed.b0);
  EXPECT_EQ(f.Coefficients().a2, designed.a2);

  // Each setter redesigns and so clears the memory.
  f.SetGainDB(6);
  EXPECT_EQ(f.GainDB(), 6);
  const auto input = Noise(300, 6);
  auto first = input;
  f.ProcessSamples_16bit(first);
  // The frequency is the same as before, yet setting it must still clear the memory. Otherwise the
  // second run would start from what the first one left and give other samples.
  f.SetFrequency(1000);
  auto second = input;
  f.ProcessSamples_16bit(second);
  EXPECT_EQ(first, second);
}

TEST(IIRFilter, UnknownTypeIsRefusedAndChangesNothing) {
  IIRFilter f = Designed(IIRFilter::HighPass, 0, 300, 8000, 2);
  const auto before = f.Coefficients();
  // One value on each side of the valid types. The refusal has to come before anything is stored,
  // so neither the 500 Hz nor the 44100 of the failed call may appear below.
  for (const std::int32_t type : {-1, 4})
    EXPECT_TRUE(test::Raises([&] { f.CreateBiquadIIR(type, 0, 500, 44100, 1); }, 32000)) << type;
  EXPECT_EQ(f.IIRType(), IIRFilter::HighPass);
  EXPECT_EQ(f.Frequency(), 300);
  EXPECT_EQ(f.samplerate(), 8000);
  EXPECT_EQ(f.Coefficients().b0, before.b0);
}

TEST(IIRFilter, StabilityReflectsTheDesign) {
  // A negative bandwidth makes the damping negative, which moves the poles outside the unit
  // circle.
  EXPECT_FALSE(Designed(IIRFilter::PeakingEQ, 6, 1000, 44100, -1).IsStable());
  // 2000 dB is a factor of 1e100, far more than a float can hold, and such a design has to count
  // as unstable too.
  EXPECT_FALSE(Designed(IIRFilter::PeakingEQ, 2000, 1000, 44100, 1).IsStable());
}

} // namespace
} // namespace corbelle
