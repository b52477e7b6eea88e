/*
 * Computes a Fourier transform lazily over one array that holds the inputs before a run and the
 * results after it. A size must be set first, because indices are checked against it. Input writes
 * land in bit-reversed slots and mark the results stale; the next read transforms the array in
 * place, and further reads only fetch. Since results overwrite inputs, a new block needs all its
 * inputs written again before the next read.
 */
#include "display/clsFourier.h"

#include "common/RaisedError.h"

#include <cmath>

namespace corbelle {

namespace {

constexpr int kErrSize = 380;
constexpr int kErrIndex = 381;
const char* const kSizeText = "Number of samples must be a positive value of the form 2 ^ n";
const char* const kIndexText = "Index out of range or number of samples unknown";

} // namespace

clsFourier::clsFourier() : values_(1), pi_(4.0 * std::atan(1.0)), twoPi_(2.0 * pi_) {}

void clsFourier::NumberOfSamples(std::int32_t n) {
  // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4. Throwing
  // before any assignment keeps the previous size and data intact.
  if (n < 2 || (n & (n - 1)) != 0) throw RaisedError(kErrSize, kSizeText);
  values_.assign(static_cast<std::size_t>(n), {0.0, 0.0});
  points_ = n;
  // The weights depend on the size, so emptying them makes WindowWeight rebuild them.
  weights_.clear();
  // Rounded because the quotient of logarithms can fall just short of the whole exponent, such as
  // 10 for 1024.
  bits_ = static_cast<std::int32_t>(std::lround(std::log(n) / std::log(2.0)));
  sizeUnknown_ = false;
  recompute_ = true;
}

void clsFourier::CheckIndex(std::int32_t index) const {
  if (sizeUnknown_ || index < 1 || index > points_) throw RaisedError(kErrIndex, kIndexText);
}

std::int32_t clsFourier::Position(std::int32_t index) const {
  CheckIndex(index);
  // Reversed by a short loop: no table to keep in step with the size.
  std::int32_t i = index - 1;
  std::int32_t r = 0;
  // Each turn moves the lowest bit of i to the end of r. With 8 points, index 2 gives i = 1 and r
  // runs 1, 2, 4, so the value lands in slot 4.
  for (std::int32_t b = 0; b < bits_; ++b) {
    r = 2 * r + (i & 1);
    i /= 2;
  }
  return r;
}

void clsFourier::RealIn(std::int32_t index, double value) {
  auto& element = values_[static_cast<std::size_t>(Position(index))];
  element = {window_ ? value * WindowWeight(index) : value / 2.0, 0.0};
  recompute_ = true;
}

double clsFourier::WindowWeight(std::int32_t index) {
  // The spectrum writes 1024 windowed inputs 40 times a second: the weights of a size are
  // computed once, by the same formula, instead of two cosines per write.
  if (weights_.empty()) {
    weights_.resize(static_cast<std::size_t>(points_));
    for (std::int32_t n = 0; n < points_; ++n) {
      const double theta = n * twoPi_ / (points_ - 1);
      weights_[static_cast<std::size_t>(n)] =
          0.42 - 0.5 * std::cos(theta) + 0.08 * std::cos(2.0 * theta);
    }
  }
  return weights_[static_cast<std::size_t>(index - 1)];
}

void clsFourier::ImagIn(std::int32_t index, double value) {
  auto& element = values_[static_cast<std::size_t>(Position(index))];
  element.imag(value);
  recompute_ = true;
}

double clsFourier::RealOut(std::int32_t index) { return Result(index).real(); }

double clsFourier::ImagOut(std::int32_t index) { return Result(index).imag(); }

double clsFourier::ComplexOut(std::int32_t index) {
  const auto& r = Result(index);
  return std::sqrt(r.real() * r.real() + r.imag() * r.imag());
}

float clsFourier::Timing() const {
  return std::chrono::duration<float, std::milli>(end_ - start_).count();
}

const std::complex<double>& clsFourier::Result(std::int32_t index) {
  // Checked before the transform, so a bad index throws without consuming the inputs.
  CheckIndex(index);
  if (recompute_) {
    recompute_ = false;
    start_ = Clock::now();
    Transform();
    end_ = Clock::now();
  }
  return values_[static_cast<std::size_t>(index - 1)];
}

void clsFourier::Transform() {
  // Decimation in time over the bit-reversed array; each pass doubles the butterfly size and
  // rotates its twiddle factor by a recurrence that needs only two sines per pass.
  double* const v = reinterpret_cast<double*>(values_.data());
  const std::int32_t last = points_ - 1;
  std::int32_t size = 1;
  do {
    const std::int32_t half = size;
    size *= 2;
    const double a = pi_ / size;
    const double s = std::sin(a);
    const double alpha = 2.0 * s * s;
    const double beta = std::sin(2.0 * a);
    for (std::int32_t g = 0; g <= last; g += size) {
      double wRe = 1.0;
      double wIm = 0.0;
      for (std::int32_t k = g; k < g + half; ++k) {
        // A complex number is laid out as two adjacent doubles, so element k starts at v[2k].
        double* top = v + 2 * k;
        double* bottom = v + 2 * (k + half);
        const double tRe = wRe * bottom[0] - wIm * bottom[1];
        const double tIm = wRe * bottom[1] + wIm * bottom[0];
        // The lower half is written first because it needs the old top values.
        bottom[0] = top[0] - tRe;
        bottom[1] = top[1] - tIm;
        top[0] += tRe;
        top[1] += tIm;
        // Turns the factor by 2a; alpha is 1 - cos(2a). At size 4 both constants are 1, taking (1,
        // 0) to (0, 1). nextRe waits because wIm still needs the old wRe.
        const double nextRe = wRe - (alpha * wRe + beta * wIm);
        wIm = wIm - alpha * wIm + beta * wRe;
        wRe = nextRe;
      }
    }
  } while (size <= last);
}

} // namespace corbelle
