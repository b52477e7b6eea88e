#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/BiquadState.h"

#include <cstdint>
#include <span>

namespace corbelle {

// A second-order recursive (biquad) filter of the classic cookbook designs, bandwidth form,
// processing a block in place. Coefficients and state are floats; each formula is worked out in
// double and rounded to a float where it is kept, so results match the recorder's own arithmetic
// bit for bit. The filter is one design and one memory; the equalizer shares a design among
// several memories itself.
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

  // Designs the filter and clears its memory. A type outside LowPass..PeakingEQ is refused with
  // RaisedError 32000 "invalid filter type", leaving the filter as it was.
  void CreateBiquadIIR(std::int32_t iirType, float dBGain, float freq, float srate, float bw);

  const BiquadCoefficients& Coefficients() const { return coef_; }

  // True when the design cannot grow without bound (see BiquadCoefficients).
  bool IsStable() const { return coef_.IsStable(); }

private:
  void UpdateFilter();
  static float Sinh(float t);

  BiquadCoefficients coef_;
  BiquadState state_;
  std::int32_t samplerate_ = 0;
  std::int32_t type_ = LowPass;
  float gainDb_ = 0;
  float frequency_ = 0;
  float bandwidth_ = 0;
  bool enabled_ = true;
};

} // namespace corbelle
