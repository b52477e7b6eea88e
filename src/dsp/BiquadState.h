#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/SampleArithmetic.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace corbelle {

// The memory of one biquad recursion: the previous two inputs and outputs, float values held
// widened so that a loop converts nothing it does not have to. A zero state is a filter at rest.
struct BiquadState {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  // One step on an input scaled to about +-1; returns the new output.
  float Step(const BiquadCoefficients& c, double x) {
    const float y = static_cast<float>(c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
    x2 = x1;
    x1 = dsp::StoredAsFloat(x);
    y2 = y1;
    y1 = y;
    return y;
  }

  std::int16_t Sample16(const BiquadCoefficients& c, std::int16_t s) {
    return dsp::UnitToSample(Step(c, dsp::SampleToUnit(s)));
  }

  // One sample of a block of either type: its output kept as a sample (dsp::FromUnit).
  template <class Sample> Sample Next(const BiquadCoefficients& c, Sample s) {
    return dsp::FromUnit<Sample>(Step(c, dsp::Unit(s)));
  }

  // False where a float block drove the memory to infinity, which the recursion would keep.
  bool Finite() const {
    return std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2);
  }
};

} // namespace corbelle
