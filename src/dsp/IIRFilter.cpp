/*
 * Turns a filter type, gain, frequency, rate and bandwidth into normalized biquad coefficients,
 * then runs samples through them in place. Each setter stores its value and redesigns through
 * UpdateFilter, which also clears the recursion's memory, so setting a property in mid-stream
 * restarts the filter from rest. The sample loops change only that memory, and a disabled filter
 * leaves both samples and memory alone.
 */
#include "dsp/IIRFilter.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "dsp/SampleArithmetic.h"

#include <cmath>

namespace corbelle {

namespace {

// 2 pi and ln 2 as the floats the designs have always used.
constexpr double kTwoPi = 6.2831855f;
constexpr double kLn2 = 0.6931472f;

} // namespace

void IIRFilter::SetBandwidth(float octaves) {
  bandwidth_ = octaves;
  UpdateFilter();
}

void IIRFilter::SetGainDB(float db) {
  gainDb_ = db;
  UpdateFilter();
}

void IIRFilter::SetFrequency(float hz) {
  frequency_ = hz;
  UpdateFilter();
}

void IIRFilter::Setsamplerate(std::int32_t hz) {
  samplerate_ = hz;
  UpdateFilter();
}

void IIRFilter::UpdateFilter() {
  // Until a rate is set the setters only store their values; the first positive rate designs from
  // all of them.
  if (samplerate_ > 0)
    CreateBiquadIIR(type_, gainDb_, frequency_, static_cast<float>(samplerate_), bandwidth_);
}

float IIRFilter::Sinh(float t) {
  const double td = t;
  return static_cast<float>((std::exp(td) - std::exp(-td)) / 2);
}

void IIRFilter::CreateBiquadIIR(std::int32_t iirType, float dBGain, float freq, float srate,
                                float bw) {
  if (iirType < LowPass || iirType > PeakingEQ) throw RaisedError(32000, "invalid filter type");

  // Later setters redesign from this rounded rate, while the design below uses srate unrounded.
  samplerate_ = RoundToInt32(srate);
  bandwidth_ = bw;
  gainDb_ = dBGain;
  frequency_ = freq;
  type_ = iirType;

  using dsp::StoredAsFloat;
  // The peak's gain is a squared, hence 40 and not 20: 12 dB gives a of about 1.995 and a gain of
  // about 3.98 at the centre.
  const double a = StoredAsFloat(std::pow(10.0, static_cast<double>(dBGain) / 40));
  const double w0 = static_cast<double>(freq) * kTwoPi / static_cast<double>(srate);
  const double sn = StoredAsFloat(std::sin(w0));
  const double cs = StoredAsFloat(std::cos(w0));
  // A frequency of 0 makes this 0 / 0, and the coefficients come out as NaN.
  const float t = static_cast<float>((kLn2 / 2) * static_cast<double>(bw) * w0 / sn);
  const double alpha = StoredAsFloat(sn * static_cast<double>(Sinh(t)));

  double b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = -2 * cs, a2 = 0;
  switch (iirType) {
  case LowPass:
    b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2;
    a0 = 1 + alpha, a2 = 1 - alpha;
    break;
  case HighPass:
    b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2;
    a0 = 1 + alpha, a2 = 1 - alpha;
    break;
  case BandPass:
    b0 = alpha, b1 = 0, b2 = -alpha;
    a0 = 1 + alpha, a2 = 1 - alpha;
    break;
  default: // PeakingEQ
    b0 = 1 + alpha * a, b1 = -2 * cs, b2 = 1 - alpha * a;
    a0 = 1 + alpha / a, a2 = 1 - alpha / a;
    break;
  }

  coef_.b0 = static_cast<float>(b0 / a0);
  coef_.b1 = static_cast<float>(b1 / a0);
  coef_.b2 = static_cast<float>(b2 / a0);
  coef_.a1 = static_cast<float>(a1 / a0);
  coef_.a2 = static_cast<float>(a2 / a0);
  state_ = BiquadState{};
}

void IIRFilter::ProcessSamples_16bit(std::span<std::int16_t> intSamples) {
  if (!enabled_) return;
  for (auto& s : intSamples)
    s = state_.Sample16(coef_, s);
}

void IIRFilter::ProcessSamples_8bit(std::span<std::uint8_t> btSamples) {
  if (!enabled_) return;
  for (auto& b : btSamples) {
    const float y = state_.Step(coef_, (b - 128) / 127.0);
    // Byte 0 enters as -128/127, just below -1, so an unchanged one returns as 0 here. NaN fails
    // both comparisons and must be caught before the cast.
    if (y > 1)
      b = 255;
    else if (y < -1)
      b = 0;
    else if (std::isnan(y))
      b = 128;
    else
      b = static_cast<std::uint8_t>(dsp::RoundTiesToEven(y * 127.0 + 128));
  }
}

} // namespace corbelle
