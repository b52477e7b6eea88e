#pragma once

#include <cstdint>

namespace corbelle::dsp {

// Nearest integer, ties to even, for |v| < 2^51: adding and taking away 1.5 x 2^52 leaves the
// rounding to the hardware's default mode. It keeps the per-sample loops free of library calls;
// a build with -ffast-math would fold it away and must not be used.
inline double RoundTiesToEven(double v) {
  constexpr double kShifter = 6755399441055744.0;
  return (v + kShifter) - kShifter;
}

// s / 32767 for a whole number s from -32768 to 32767, correctly rounded, as the division gives it
// but without the divider: s / 32767 = s / 32768 + s / (32767 x 32768), the first part exact, the
// second a product off by far less than the sum's rounding can show. Checked for every 16-bit
// value. Vector code writes s * kUnitExact + s * kUnitRest itself.
inline constexpr double kUnitExact = 1.0 / 32768;
inline constexpr double kUnitRest = 1.0 / 32767 / 32768;
inline double SampleToUnit(double s) { return s * kUnitExact + s * kUnitRest; }

// A real value as a 16-bit sample: limited to the sample range, rounded ties to even, and 0 for a
// value that is not a number.
inline std::int16_t ClipToInt16(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  if (v != v) return 0;
  return static_cast<std::int16_t>(RoundTiesToEven(v));
}

} // namespace corbelle::dsp
