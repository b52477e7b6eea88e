/*
 * Turns a sample format into a WAV file's wave format record and recognises such a record again.
 * Make starts from Plain and, where the extensible form is due, moves the format tag into the
 * extra bytes; Of moves it back and leaves the matching to SampleFormatOf. Both depend on one
 * layout of the extra bytes: valid bits at 0, channel mask at 2, subformat tag at 6, GUID tail at
 * 8.
 */
#include "common/WavSampleRecord.h"

#include <algorithm>
#include <array>

namespace corbelle {

namespace {

// The subformat GUIDs' last 14 bytes, after the 16-bit format tag they begin with.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint32_t kFL = 0x1, kFR = 0x2, kFC = 0x4, kLFE = 0x8, kBL = 0x10, kBR = 0x20,
                        kBC = 0x100, kSL = 0x200, kSR = 0x400;
constexpr std::array<std::uint32_t, WavSampleRecord::kMaxChannels> kMasks = {
    kFC,
    kFL | kFR,
    kFL | kFR | kFC,
    kFL | kFR | kBL | kBR,
    kFL | kFR | kFC | kBL | kBR,
    kFL | kFR | kFC | kLFE | kBL | kBR,
    kFL | kFR | kFC | kLFE | kBL | kBR | kBC,
    kFL | kFR | kFC | kLFE | kBL | kBR | kSL | kSR,
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Reads a little-endian number of up to 4 bytes; the caller makes sure that at + count stays
// within the bytes.
std::uint32_t Get(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < count; ++i)
    v |= std::uint32_t{bytes[at + i]} << (8 * i);
  return v;
}

SampleFormat Packed(SampleFormat format) {
  return format == SampleFormat::S24In4 ? SampleFormat::S24In3 : format;
}

} // namespace

std::uint32_t WavSampleRecord::ChannelMask(std::uint16_t channels) {
  return channels >= 1 && channels <= kMaxChannels ? kMasks[channels - 1u] : 0;
}

WaveFormat WavSampleRecord::Plain(SampleFormat format, std::uint32_t rate, std::uint16_t channels) {
  const SampleFormatInfo& info = InfoOf(Packed(format));
  WaveFormat f;
  f.formatTag = info.isFloat ? kTagFloat : WaveFormat::kTagPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<std::uint16_t>(info.bytes * channels);
  f.avgBytesPerSec = f.blockAlign * rate;
  // Container bits equal valid bits here, because Packed has already replaced S24In4, the one
  // format where they differ (32 against 24).
  f.bitsPerSample = static_cast<std::uint16_t>(info.bytes * 8);
  return f;
}

WaveFormat WavSampleRecord::Make(SampleFormat format, std::uint32_t rate, std::uint16_t channels) {
  WaveFormat f = Plain(format, rate, channels);
  if (f.bitsPerSample <= 16 && channels <= 2) return f;
  // Kept before the tag is overwritten, as it becomes the first two bytes of the subformat GUID.
  const std::uint16_t subformat = f.formatTag;
  f.formatTag = kTagExtensible;
  Put16(f.extra, InfoOf(Packed(format)).validBits);
  const std::uint32_t mask = ChannelMask(channels);
  Put16(f.extra, mask & 0xFFFF);
  Put16(f.extra, mask >> 16);
  Put16(f.extra, subformat);
  f.extra.insert(f.extra.end(), kGuidTail.begin(), kGuidTail.end());
  return f;
}

std::optional<SampleFormat> WavSampleRecord::Of(const WaveFormat& record) {
  WaveFormat plain = record;
  if (record.formatTag == kTagExtensible) {
    // The size is tested first: the comparisons after it read at fixed offsets up to byte 21.
    if (record.extra.size() != kExtensibleBytes ||
        !std::equal(kGuidTail.begin(), kGuidTail.end(), record.extra.begin() + 8) ||
        Get(record.extra, 0, 2) != record.bitsPerSample)
      return std::nullopt;
    plain.formatTag = static_cast<std::uint16_t>(Get(record.extra, 6, 2));
    plain.extra.clear();
  } else if (!record.extra.empty()) {
    return std::nullopt;
  }
  const auto format = SampleFormatOf(plain);
  // SampleFormatOf also matches 24 bits in 4 bytes, a layout Make never writes, so it is turned
  // away here.
  if (!format || *format == SampleFormat::S24In4) return std::nullopt;
  return format;
}

} // namespace corbelle
