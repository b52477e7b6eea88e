#pragma once

#include "common/SampleFormat.h"

#include <cstdint>
#include <span>

namespace corbelle {

// A wide take's float samples (full scale +-1.0) into the integers of a file of fewer or as many
// bits: each sample times 2^(bits-1), rounded to nearest and clipped to the file's range. Where
// the file holds fewer bits than the take was captured at, TPDF dither (two independent uniform
// values of +-0.5 LSB of the file's depth) is added before rounding, so the error is white noise
// and not a pattern of the signal; where it holds as many or more, nothing is added and a 24-bit
// take comes back sample for sample.
class DitherQuantizer {
public:
  // For a file of bits (16 or 24) of a take captured as captured.
  DitherQuantizer(SampleFormat captured, std::uint16_t bits);

  bool Dithers() const { return dither_; }
  std::uint16_t Bits() const { return bits_; }
  // out holds as many samples as in; 16-bit files take the first, 24-bit the second (the value
  // itself, in the low 24 bits, sign-extended).
  void Convert(std::span<const float> in, std::span<std::int16_t> out);
  void Convert(std::span<const float> in, std::span<std::int32_t> out);

private:
  std::int32_t Quantize(float sample);
  // Uniform over [-0.5, 0.5) of one LSB.
  double Uniform();

  std::uint16_t bits_;
  bool dither_;
  double scale_;
  double lowest_;
  double highest_;
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL; // the same noise for the same take
};

} // namespace corbelle
