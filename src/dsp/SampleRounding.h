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

// Four doubles, four floats and four 32-bit integers, for loops that work on four samples at a
// time; they take one register each where the processor has 256-bit vectors, two otherwise.
using Doubles4 = double __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

// Rounds each lane to a float and back. Written lane by lane, it becomes the one widening
// instruction the processor has; a vector conversion would become two halves and a merge.
inline void RoundToFloats(const Doubles4& v, Doubles4& r) {
  const Floats4 f = __builtin_convertvector(v, Floats4);
  for (int k = 0; k < 4; ++k)
    r[k] = f[k];
}

// ClipToInt16 of each lane, for lanes that are numbers, as whole numbers.
inline void ClipNumbers(const Doubles4& v, Ints4& r) {
  constexpr double kShifter = 6755399441055744.0; // as RoundTiesToEven
  Doubles4 limited = v < -32768.0 ? Doubles4{} - 32768.0 : v;
  limited = limited > 32767.0 ? Doubles4{} + 32767.0 : limited;
  r = __builtin_convertvector((limited + kShifter) - kShifter, Ints4);
}

} // namespace corbelle::dsp
