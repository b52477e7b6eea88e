#pragma once

#include "dsp/SampleRounding.h"

#include <cstdint>
#include <span>

namespace corbelle {

// The designed coefficients of a biquad, already divided by a0.
struct BiquadCoefficients {
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// A second-order recursive (biquad) filter of the classic cookbook designs, bandwidth form,
// processing a block in place. Coefficients and state are floats; each formula is worked out in
// double and rounded to a float where it is kept, so results match the recorder's own arithmetic
// bit for bit.
//
// Naming: every property P is a getter P() and, where writable, a setter SetP(value).
class IIRFilter {
public:
  static constexpr std::int32_t LowPass = 0;
  static constexpr std::int32_t HighPass = 1;
  static constexpr std::int32_t BandPass = 2;
  static constexpr std::int32_t PeakingEQ = 3;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  float Bandwidth() const { return bandwidth_; }
  void SetBandwidth(float octaves);

  std::int32_t IIRType() const { return type_; }

  float GainDB() const { return gainDb_; }
  void SetGainDB(float db);

  float Frequency() const { return frequency_; }
  void SetFrequency(float hz);

  std::int32_t samplerate() const { return samplerate_; }
  void Setsamplerate(std::int32_t hz);

  // Unsigned 8-bit samples, silence at 128.
  void ProcessSamples_8bit(std::span<std::uint8_t> btSamples);
  void ProcessSamples_16bit(std::span<std::int16_t> intSamples);

  // The same as ProcessSamples_16bit of each enabled filter in turn over the whole block, each
  // taking the previous one's limited output, but with the filters interleaved sample by sample
  // so that their recursions overlap in the processor.
  static void ProcessCascade_16bit(std::span<IIRFilter> filters, std::span<std::int16_t> block);

  // Designs the filter and clears its memory. A type outside LowPass..PeakingEQ is refused with
  // RaisedError 32000 "invalid filter type", leaving the filter as it was.
  void CreateBiquadIIR(std::int32_t iirType, float dBGain, float freq, float srate, float bw);

  const BiquadCoefficients& Coefficients() const { return coef_; }

  // True when the coefficients are finite and both poles lie inside the unit circle, so the
  // recursion cannot grow without bound.
  bool IsStable() const;

  // The recursion of one filter: the float coefficients and the float state, held widened so the
  // per-sample loop converts nothing it does not have to.
  struct Section {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // One step on an input scaled to about +-1; returns the new output.
    float Step(double x) {
      const float y = static_cast<float>(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
      x2 = x1;
      x1 = static_cast<float>(x);
      y2 = y1;
      y1 = y;
      return y;
    }

    std::int16_t Sample16(std::int16_t s) {
      const float y = Step(s / 32767.0);
      if (y > 1) return 32767;
      if (y < -1) return -32768;
      if (y != y) return 0;
      return static_cast<std::int16_t>(dsp::RoundTiesToEven(y * 32767.0));
    }
  };

private:
  friend class BiquadCascade;
  void UpdateFilter();
  static float Sinh(float t);

  BiquadCoefficients coef_;
  Section section_;
  std::int32_t samplerate_ = 0;
  std::int32_t type_ = LowPass;
  float gainDb_ = 0;
  float frequency_ = 0;
  float bandwidth_ = 0;
  bool enabled_ = true;
};

} // namespace corbelle
