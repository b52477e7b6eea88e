#pragma once

// The effect chain's sample arithmetic in one place. Every effect stores its parameters,
// coefficients and state as floats but works each formula out in double, rounding to a float
// only where a value is kept; a 16-bit sample comes out of a real value limited to the sample
// range and rounded to nearest, ties to even. A wide take's float sample (full scale +-1.0) is
// the value rounded to a float and nothing else: it is never limited to full scale, only tamed
// where it would leave the float range (the largest float, sign kept) or is not a number
// (silence), so that no effect's memory is left at infinity. The optimised loops and the plain
// ones must give the same samples bit for bit, so they all use these helpers; Kept, Unit and
// FromUnit pick the 16-bit or the float form by the block's sample type.

#if defined(__FAST_MATH__)
#error "the effect chain promises exact float results; build it without -ffast-math"
#endif

#include "dsp/VectorVersions.h"

#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <type_traits>

namespace corbelle::dsp {

// Four lanes, for loops that work on four samples or four filters at a time. Doubles4 is the
// working type; the float and integer lanes are its companions for rounding and storing. Each
// takes one register where the processor has 256-bit vectors, two otherwise.
using Doubles4 = double __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Mask4 = long long __attribute__((vector_size(32)));
using Shorts4 = std::int16_t __attribute__((vector_size(8)));
// Eight lanes, for loops that stream samples: one register each where the processor has 512-bit
// vectors, more otherwise.
using Doubles8 = double __attribute__((vector_size(64)));
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
using Shorts8 = std::int16_t __attribute__((vector_size(16)));
// Two lanes, for the two channels of a stereo frame.
using Doubles2 = double __attribute__((vector_size(16)));
// The lane helpers below hand their result back through a reference: a 256-bit vector returned by
// value is passed differently with and without AVX, which the versions of one loop cannot share.

// A value worked out in double and stored as a float, then used in double again.
CORBELLE_DSP_INLINE inline double StoredAsFloat(double v) { return static_cast<float>(v); }

// The same for each lane. Written lane by lane, it becomes the one widening instruction the
// processor has; a vector conversion would become two halves and a merge.
CORBELLE_DSP_INLINE inline void StoredAsFloat(const Doubles4& v, Doubles4& r) {
  const Floats4 f = __builtin_convertvector(v, Floats4);
  for (int k = 0; k < 4; ++k)
    r[k] = f[k];
}

CORBELLE_DSP_INLINE inline void StoredAsFloat(const Doubles8& v, Doubles8& r) {
  r = __builtin_convertvector(__builtin_convertvector(v, Floats8), Doubles8);
}

CORBELLE_DSP_INLINE inline void StoredAsFloat(const Doubles2& v, Doubles2& r) {
  r = _mm_cvtps_pd(_mm_cvtpd_ps(v));
}

// Nearest integer, ties to even, for |v| < 2^51: adding and taking away 1.5 x 2^52 leaves the
// rounding to the hardware's default mode and keeps the per-sample loops free of library calls.
// Fast-math would fold it away, hence the check above.
inline constexpr double kRoundingShifter = 6755399441055744.0;
CORBELLE_DSP_INLINE inline double RoundTiesToEven(double v) {
  return (v + kRoundingShifter) - kRoundingShifter;
}
CORBELLE_DSP_INLINE inline void RoundTiesToEven(const Doubles4& v, Doubles4& r) {
  r = (v + kRoundingShifter) - kRoundingShifter;
}

// clip(v): a real value as a 16-bit sample, limited to -32768..32767 and rounded ties to even; a
// value that is not a number gives silence.
CORBELLE_DSP_INLINE inline std::int16_t ClipSample(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  if (v != v) return 0;
  return static_cast<std::int16_t>(RoundTiesToEven(v));
}

// ClipSample of each lane, for lanes that are numbers.
CORBELLE_DSP_INLINE inline void ClipSamples(const Doubles4& v, Ints4& r) {
  Doubles4 limited = v < -32768.0 ? Doubles4{} - 32768.0 : v;
  limited = limited > 32767.0 ? Doubles4{} + 32767.0 : limited;
  Doubles4 rounded;
  RoundTiesToEven(limited, rounded);
  r = __builtin_convertvector(rounded, Ints4);
}

// ClipSample of each of eight lanes, for lanes that are numbers.
CORBELLE_DSP_INLINE inline void ClipSamples(const Doubles8& v, Ints8& r) {
  const Doubles8 top = Doubles8{} + 32767.0, bottom = Doubles8{} - 32768.0;
  Doubles8 limited = v < bottom ? bottom : v;
  limited = limited > top ? top : limited;
  r = __builtin_convertvector((limited + kRoundingShifter) - kRoundingShifter, Ints8);
}
// A whole number limited to the sample range, in each lane.
CORBELLE_DSP_INLINE inline void ClipSamples(const Ints8& v, Ints8& r) {
  const Ints8 top = Ints8{} + 32767, bottom = Ints8{} - 32768;
  r = v < bottom ? bottom : v;
  r = r > top ? top : r;
}

// Eight neighbouring samples into integer lanes and back, as the four above.
CORBELLE_DSP_INLINE inline void LoadSamples8(const std::int16_t* s, Ints8& r) {
  Shorts8 v;
  std::memcpy(&v, s, sizeof v);
  r = __builtin_convertvector(v, Ints8);
}
CORBELLE_DSP_INLINE inline void StoreSamples8(const Ints8& v, std::int16_t* s) {
  const Shorts8 narrow = __builtin_convertvector(v, Shorts8);
  std::memcpy(s, &narrow, sizeof narrow);
}

// Four neighbouring samples into integer lanes and back; the lanes hold 16-bit values. Each moves
// as one vector, widened or narrowed by one conversion.
CORBELLE_DSP_INLINE inline Ints4 LoadSamples4(const std::int16_t* s) {
  Shorts4 v;
  std::memcpy(&v, s, sizeof v);
  return __builtin_convertvector(v, Ints4);
}
CORBELLE_DSP_INLINE inline void StoreSamples4(const Ints4& v, std::int16_t* s) {
  const Shorts4 narrow = __builtin_convertvector(v, Shorts4);
  std::memcpy(s, &narrow, sizeof narrow);
}

// ClipSample of each lane, as whole numbers; a lane that is not a number gives silence.
CORBELLE_DSP_INLINE inline void ClipSamples(const Doubles2& v, Doubles2& r) {
  const Doubles2 top = Doubles2{} + 32767.0, bottom = Doubles2{} - 32768.0;
  Doubles2 limited = v < -32768.0 ? bottom : v;
  limited = limited > 32767.0 ? top : limited;
  limited = (limited + kRoundingShifter) - kRoundingShifter;
  r = v != v ? Doubles2{} : limited;
}

// s / 32767 for a whole number s from -32768 to 32767, correctly rounded, as the division gives it
// but without the divider: s / 32767 = s / 32768 + s / (32767 x 32768), the first part exact, the
// second a product off by far less than the sum's rounding can show. Checked for every 16-bit
// value.
inline constexpr double kUnitExact = 1.0 / 32768;
inline constexpr double kUnitRest = 1.0 / 32767 / 32768;
CORBELLE_DSP_INLINE inline double SampleToUnit(double s) { return s * kUnitExact + s * kUnitRest; }
CORBELLE_DSP_INLINE inline void SampleToUnit(const Doubles4& s, Doubles4& r) {
  r = s * kUnitExact + s * kUnitRest;
}
CORBELLE_DSP_INLINE inline void SampleToUnit(const Doubles2& s, Doubles2& r) {
  r = s * kUnitExact + s * kUnitRest;
}

// A band filter's output y (about +-1) as a sample: the limits apply to y itself, so anything
// below -1 is -32768 even where y x 32767 would still round to -32767.
CORBELLE_DSP_INLINE inline std::int16_t UnitToSample(double y) {
  if (y > 1) return 32767;
  if (y < -1) return -32768;
  if (y != y) return 0;
  return static_cast<std::int16_t>(RoundTiesToEven(y * 32767.0));
}
CORBELLE_DSP_INLINE inline void UnitToSample(const Doubles4& y, Doubles4& r) {
  const Doubles4 top = Doubles4{} + 32767.0, bottom = Doubles4{} - 32768.0, zero = Doubles4{};
  Doubles4 rounded;
  RoundTiesToEven(y * 32767.0, rounded);
  rounded = y > 1.0 ? top : rounded;
  rounded = y < -1.0 ? bottom : rounded;
  r = y != y ? zero : rounded;
}

// A value as a wide take's sample: rounded to a float, tamed as above.
inline constexpr double kLargestFloat = std::numeric_limits<float>::max();
CORBELLE_DSP_INLINE inline float KeptFloat(double v) {
  if (v != v) return 0;
  if (v > kLargestFloat) return std::numeric_limits<float>::max();
  if (v < -kLargestFloat) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}
// The same for float values already rounded, in each lane; Doubles lanes hold float values.
template <class Lanes> CORBELLE_DSP_INLINE inline void TameLanes(const Lanes& v, Lanes& r) {
  using Lane = std::remove_cvref_t<decltype(v[0])>;
  constexpr Lane top = std::numeric_limits<float>::max();
  const Lanes zero{};
  r = v != v ? zero : v;
  r = r > top ? zero + top : r;
  r = r < -top ? zero - top : r;
}
CORBELLE_DSP_INLINE inline void KeptFloats(const Doubles2& v, Doubles2& r) {
  Doubles2 rounded;
  StoredAsFloat(v, rounded);
  TameLanes(rounded, r);
}

// A real value kept as a sample of the block's type: ClipSample or KeptFloat.
template <class Sample> CORBELLE_DSP_INLINE inline Sample Kept(double v) {
  if constexpr (std::is_same_v<Sample, float>)
    return KeptFloat(v);
  else
    return ClipSample(v);
}

// A sample as the filters' unit (about +-1) and back: s / 32767 and UnitToSample for a 16-bit
// sample; a float sample is at that scale already and comes back as KeptFloat.
template <class Sample> CORBELLE_DSP_INLINE inline double Unit(Sample s) {
  if constexpr (std::is_same_v<Sample, float>)
    return s;
  else
    return SampleToUnit(s);
}
template <class Sample> CORBELLE_DSP_INLINE inline Sample FromUnit(double y) {
  if constexpr (std::is_same_v<Sample, float>)
    return KeptFloat(y);
  else
    return UnitToSample(y);
}
// The same for lanes of float values, the 16-bit results as whole numbers.
template <class Sample> CORBELLE_DSP_INLINE inline void Unit(const Doubles4& s, Doubles4& r) {
  if constexpr (std::is_same_v<Sample, float>)
    r = s;
  else
    SampleToUnit(s, r);
}
template <class Sample> CORBELLE_DSP_INLINE inline void FromUnit(const Doubles4& y, Doubles4& r) {
  if constexpr (std::is_same_v<Sample, float>)
    TameLanes(y, r);
  else
    UnitToSample(y, r);
}

} // namespace corbelle::dsp
