#pragma once

#include "common/SampleFormat.h"
#include "encoder/TpdfDither.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// Brings a take's blocks to the depth of the file, the one place this is done: 16-bit samples or
// 32-bit float at full scale +-1.0 in, 16-bit, 24-bit (packed in 3 bytes), 32-bit integers or
// 32-bit float out. Full scale is 2^(N-1) for N bits: a value is rounded to nearest and clipped
// to [-2^(N-1), 2^(N-1) - 1]; a float file keeps what passes +-1.0. Where the file has fewer
// bits than the take was captured at, TPDF dither of the file's step goes in before the rounding
// (never a cut of the low bits); where it has as many or more, none, so a 24-bit take comes back
// sample for sample and a 16-bit one in a wider file is its samples exactly.
class DepthConverter {
public:
  // from is S16 or F32; to S16, S24In3 (S24In4 is written as it), S32 or F32.
  DepthConverter(SampleFormat from, SampleFormat to, SampleFormat captured);

  // Nothing to do: the blocks are already the file's samples.
  bool Identity() const { return from_ == to_; }
  bool Dithers() const { return dither_; }
  std::size_t InputSampleBytes() const { return inBytes_; }
  std::size_t OutputSampleBytes() const { return outBytes_; }
  // The bytes the converted whole samples of that many input bytes take.
  std::size_t OutputBytes(std::size_t inputBytes) const {
    return inputBytes / inBytes_ * outBytes_;
  }
  std::size_t InputBytes(std::size_t outputBytes) const {
    return outputBytes / outBytes_ * inBytes_;
  }

  // The whole samples of in at the file's depth, into out (resized to fit).
  void Convert(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

private:
  float Read(const std::uint8_t* at) const;
  void Write(float value, std::uint8_t* at);

  SampleFormat from_;
  SampleFormat to_;
  std::size_t inBytes_;
  std::size_t outBytes_;
  bool outFloat_;
  double full_; // 2^(N-1) for the file's N bits
  bool dither_;
  TpdfDither noise_;
};

} // namespace corbelle
