#include "encoder/DitherQuantizer.h"

#include "common/Rounding.h"

#include <algorithm>

namespace corbelle {

DitherQuantizer::DitherQuantizer(SampleFormat captured, std::uint16_t bits)
    : bits_(bits), dither_(InfoOf(captured).validBits > bits),
      scale_(static_cast<double>(std::int64_t{1} << (bits - 1))), lowest_(-scale_),
      highest_(scale_ - 1) {}

void DitherQuantizer::Convert(std::span<const float> in, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<std::int16_t>(Quantize(in[i]));
}

void DitherQuantizer::Convert(std::span<const float> in, std::span<std::int32_t> out) {
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = Quantize(in[i]);
}

std::int32_t DitherQuantizer::Quantize(float sample) {
  double value = static_cast<double>(sample) * scale_;
  if (dither_) value += Uniform() + Uniform();
  // Clipped before rounding, so a float take far past full scale cannot overflow the integer.
  return static_cast<std::int32_t>(RoundHalfEven(std::clamp(value, lowest_, highest_)));
}

// splitmix64: fast, and its successive values are independent enough for dither.
double DitherQuantizer::Uniform() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5;
}

} // namespace corbelle
