#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/SampleArithmetic.h"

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

  // One sample of a block of either type. A float sample's output is also what the filter
  // remembers, tamed (dsp::KeptFloat), so that no memory is left at infinity.
  template <class Sample> Sample Next(const BiquadCoefficients& c, Sample s) {
    if constexpr (std::is_same_v<Sample, float>) {
      const float y = dsp::KeptFloat(Step(c, s));
      y1 = y;
      return y;
    } else {
      return Sample16(c, s);
    }
  }
};

} // namespace corbelle
