#pragma once

namespace corbelle {

// The designed coefficients of a biquad, already divided by a0. A design is a value: every
// channel's filter memory shares one.
struct BiquadCoefficients {
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  // y = x, which rounds a sample back exactly: a biquad that passes its input on.
  static BiquadCoefficients Identity() { return BiquadCoefficients{1, 0, 0, 0, 0}; }

  // True when the coefficients are finite and both poles lie inside the unit circle, so the
  // recursion cannot grow without bound.
  bool IsStable() const;
};

} // namespace corbelle
