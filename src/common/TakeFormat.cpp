/*
 * Builds a take's two wave format records, the device's and the later blocks', through one helper
 * that derives the alignment and byte rate.
 */
#include "common/TakeFormat.h"

namespace corbelle {

namespace {

constexpr std::uint16_t kTagFloat = 3;

WaveFormat Record(std::int32_t rate, std::int16_t channels, std::uint16_t tag, std::uint16_t bytes,
                  std::uint16_t bits) {
  WaveFormat f;
  f.formatTag = tag;
  f.channels = static_cast<std::uint16_t>(channels);
  f.samplesPerSec = static_cast<std::uint32_t>(rate);
  f.blockAlign = static_cast<std::uint16_t>(bytes * channels);
  // Needs blockAlign set first: stereo S24In4 at 48000 gives 4 x 2 = 8, then 384000.
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  f.bitsPerSample = bits;
  return f;
}

} // namespace

WaveFormat TakeFormat::Capture() const {
  const SampleFormatInfo& info = InfoOf(captured);
  return Record(rate, channels, info.isFloat ? kTagFloat : WaveFormat::kTagPcm, info.bytes,
                info.validBits);
}

// A stereo S24In3 take, captured at 6 bytes a frame, is handed on at 8.
WaveFormat TakeFormat::Blocks() const {
  return IsWide() ? Record(rate, channels, kTagFloat, 4, 32)
                  : Record(rate, channels, WaveFormat::kTagPcm, 2, 16);
}

} // namespace corbelle
