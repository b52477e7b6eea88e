#pragma once

#include <chrono>
#include <complex>
#include <cstdint>
#include <vector>

namespace corbelle {

// Discrete Fourier transform of a power-of-two number of points, in place, radix 2. Inputs are
// written one by one (1-based indices) and stored at bit-reversed positions; the transform runs
// only when the first result is read after an input changed. The exponent is positive:
// X[m] = sum x[n] e^(+2 pi i n m / N), unscaled.
class clsFourier {
public:
  clsFourier();

  // Magnitude of result index.
  double ComplexOut(std::int32_t index);
  // Imaginary part of input index; must follow RealIn for the same index, which clears it.
  void ImagIn(std::int32_t index, double value);
  double ImagOut(std::int32_t index);
  // Discards everything and prepares n zero points; n a power of two of at least 2 (else 380).
  void NumberOfSamples(std::int32_t n);
  // Real part of input index, weighted by the Blackman window when it is on, halved when off.
  void RealIn(std::int32_t index, double value);
  double RealOut(std::int32_t index);
  // Duration of the last transform in milliseconds, 0 before the first.
  float Timing() const;
  // Acts on the RealIn writes that follow.
  void WithTimeWindow(bool on) { window_ = on; }

private:
  using Clock = std::chrono::steady_clock;

  // Raises 381 for an index outside 1..N or while the size is unknown.
  void CheckIndex(std::int32_t index) const;
  // Position of the index in the array; raises 381 for a bad index or an unknown size.
  std::int32_t Position(std::int32_t index) const;
  const std::complex<double>& Result(std::int32_t index);
  // Blackman weight of input index over the N points: 0 at both ends, near 1 in the middle.
  double WindowWeight(std::int32_t index);
  void Transform();

  std::int32_t points_ = 0;
  std::int32_t bits_ = 0;
  std::vector<std::complex<double>> values_;
  std::vector<double> weights_;
  bool sizeUnknown_ = true;
  bool recompute_ = false;
  bool window_ = false;
  double pi_;
  double twoPi_;
  Clock::time_point start_{};
  Clock::time_point end_{};
};

} // namespace corbelle
