/*
 * Builds PCM format records and converts them to and from bytes. Fields are moved byte by byte, so
 * neither the host's byte order nor struct padding reaches the stored record. Serialize and Parse
 * must agree on field order and offsets.
 */
#include "common/WaveFormat.h"

#include "common/Rounding.h"

namespace corbelle {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Get16 and Get32 check no bounds; Parse tests the size before it calls them.
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

} // namespace

WaveFormat WaveFormat::MakePcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
  WaveFormat f;
  f.formatTag = kTagPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  // The division stays fractional until the channels are multiplied in: 12 bits x 2 channels gives
  // 3 bytes, while 12 bits x 1 gives 1.5, rounded to 2.
  f.blockAlign = static_cast<std::uint16_t>(RoundHalfEven(bits / 8.0 * channels));
  f.avgBytesPerSec = f.blockAlign * rate;
  f.bitsPerSample = bits;
  return f;
}

std::vector<std::uint8_t> WaveFormat::Serialize() const {
  std::vector<std::uint8_t> out;
  out.reserve(RecordSize());
  Put16(out, formatTag);
  Put16(out, channels);
  Put32(out, samplesPerSec);
  Put32(out, avgBytesPerSec);
  Put16(out, blockAlign);
  Put16(out, bitsPerSample);
  Put16(out, CbSize());
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

std::optional<WaveFormat> WaveFormat::Parse(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kPcmOnlySize = 16;
  if (bytes.size() < kPcmOnlySize) return std::nullopt;
  WaveFormat f;
  f.formatTag = Get16(bytes, 0);
  f.channels = Get16(bytes, 2);
  f.samplesPerSec = Get32(bytes, 4);
  f.avgBytesPerSec = Get32(bytes, 8);
  f.blockAlign = Get16(bytes, 12);
  f.bitsPerSample = Get16(bytes, 14);
  // Input of 16 or 17 bytes ends here with extra left empty, whatever the format tag.
  if (bytes.size() < kBaseSize) return f;
  const std::size_t cb = Get16(bytes, 16);
  // The length comes from the input itself, so it is checked before the copy; bytes beyond the
  // extra ones are ignored.
  if (bytes.size() < kBaseSize + cb) return std::nullopt;
  f.extra.assign(bytes.begin() + kBaseSize, bytes.begin() + static_cast<std::ptrdiff_t>(kBaseSize + cb));
  return f;
}

} // namespace corbelle
