/*
 * Ties sample formats to wave format records through one table, read by index in one direction and
 * searched in the other.
 */
#include "common/SampleFormat.h"

#include <array>

namespace corbelle {

namespace {

constexpr std::uint16_t kTagFloat = 3;

// The rows keep the order of the enumerators, since InfoOf uses the enumerator's value as the
// index.
constexpr std::array<SampleFormatInfo, 5> kFormats{{
    {SampleFormat::S16, 2, 16, false, "s16"},
    {SampleFormat::S24In3, 3, 24, false, "s24"},
    {SampleFormat::S24In4, 4, 24, false, "s24-32"},
    {SampleFormat::S32, 4, 32, false, "s32"},
    {SampleFormat::F32, 4, 32, true, "f32"},
}};

} // namespace

const SampleFormatInfo& InfoOf(SampleFormat format) {
  return kFormats[static_cast<std::size_t>(format)];
}

std::optional<SampleFormat> SampleFormatOf(const WaveFormat& format) {
  if (format.channels == 0 || format.samplesPerSec == 0) return std::nullopt;
  const bool isFloat = format.formatTag == kTagFloat;
  if (!isFloat && format.formatTag != WaveFormat::kTagPcm) return std::nullopt;
  for (const SampleFormatInfo& info : kFormats) {
    // The block alignment tells the two 24-bit rows apart: in stereo, 6 is S24In3 and 8 is S24In4.
    if (info.isFloat == isFloat && info.validBits == format.bitsPerSample &&
        format.blockAlign == info.bytes * format.channels)
      return info.format;
  }
  return std::nullopt;
}

} // namespace corbelle
