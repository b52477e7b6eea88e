/*
 * Converts a block sample by sample: Convert sizes the output, Read turns each input sample into a
 * float, and Write scales, dithers, clips and stores it. The dither generator carries on from one
 * block to the next.
 */
#include "encoder/DepthConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corbelle {

namespace {

SampleFormat Packed(SampleFormat format) {
  return format == SampleFormat::S24In4 ? SampleFormat::S24In3 : format;
}

} // namespace

// The later members are computed from to_, already packed, so to_ must stay declared before them.
DepthConverter::DepthConverter(SampleFormat from, SampleFormat to, SampleFormat captured)
    : from_(from), to_(Packed(to)), inBytes_(InfoOf(from).bytes), outBytes_(InfoOf(to_).bytes),
      outFloat_(InfoOf(to_).isFloat), full_(std::ldexp(1.0, InfoOf(to_).validBits - 1)),
      // A 16-bit block holds no more than 16 bits, whatever the take was said to be.
      dither_(!outFloat_ && InfoOf(to_).validBits <
                                (from == SampleFormat::S16 ? 16 : InfoOf(captured).validBits)) {}

float DepthConverter::Read(const std::uint8_t* at) const {
  if (from_ == SampleFormat::S16) {
    const auto s = static_cast<std::int16_t>(at[0] | (at[1] << 8));
    return static_cast<float>(s) / 32768.0f;
  }
  float v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void DepthConverter::Write(float value, std::uint8_t* at) {
  if (outFloat_) {
    std::memcpy(at, &value, sizeof value);
    return;
  }
  double x = static_cast<double>(value) * full_;
  if (dither_) x += noise_.Next();
  // Clipping follows the dither, which could push a peak out of range, and precedes the integer
  // cast. For 16 bits, 1.0 scales to 32768 and becomes 32767. NaN would pass through clamp, so it
  // becomes silence.
  x = std::isnan(x) ? 0.0 : std::clamp(x, -full_, full_ - 1.0);
  // The default rounding mode: to nearest, ties to even.
  const auto v = static_cast<std::int64_t>(std::nearbyint(x));
  for (std::size_t i = 0; i < outBytes_; ++i)
    at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}

void DepthConverter::Convert(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  // The division drops an incomplete last sample: 7 bytes of float input give one sample.
  const std::size_t samples = in.size() / inBytes_;
  out.resize(samples * outBytes_);
  for (std::size_t i = 0; i < samples; ++i)
    Write(Read(in.data() + i * inBytes_), out.data() + i * outBytes_);
}

} // namespace corbelle
