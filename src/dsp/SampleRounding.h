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

// A real value as a 16-bit sample: limited to the sample range, rounded ties to even, and 0 for a
// value that is not a number.
inline std::int16_t ClipToInt16(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  if (v != v) return 0;
  return static_cast<std::int16_t>(RoundTiesToEven(v));
}

} // namespace corbelle::dsp
