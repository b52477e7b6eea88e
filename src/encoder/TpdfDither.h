#pragma once

#include <cstdint>

namespace corbelle {

// Triangular dither: the sum of two independent values uniform over +-0.5 of a step, so over
// +-1 step in all, which makes the rounding error that follows white and independent of the
// sound. The values come from a seeded xorshift generator, not the C library's, so a take's
// dither is the same on every run and files of the same take compare equal.
class TpdfDither {
public:
  static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

  explicit TpdfDither(std::uint64_t seed = kSeed) : state_(seed != 0 ? seed : kSeed) {}

  // The next value, in steps of the file's depth: -1 < v < 1.
  double Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = state_ * 0x2545F4914F6CDD1Dull;
    constexpr double kUnit = 1.0 / 4294967296.0;
    return static_cast<double>(bits >> 32) * kUnit +
           static_cast<double>(bits & 0xFFFFFFFFu) * kUnit - 1.0;
  }

private:
  std::uint64_t state_;
};

} // namespace corbelle
