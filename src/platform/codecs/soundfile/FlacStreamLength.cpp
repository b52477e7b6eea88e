#include "platform/codecs/soundfile/FlacStreamLength.h"

namespace corbelle::platform {

namespace {

// The bytes of the UTF-8-like coded frame number its first byte announces; 0 for none.
int CodedNumberBytes(std::uint8_t first) {
  if ((first & 0x80) == 0) return 1;
  int ones = 0;
  while (ones < 8 && (first & (0x80 >> ones)) != 0)
    ++ones;
  return ones >= 2 && ones <= 7 ? ones : 0;
}

} // namespace

void FlacStreamLength::Wrote(const std::uint8_t* data, std::int64_t count, std::int64_t at,
                             bool whole) {
  if (broken_ || !whole) {
    broken_ = true;
    return;
  }
  // The metadata rewritten at the end, or anything else before the stream's end, adds nothing.
  if (at < wholeBytes_) return;
  wholeBytes_ = at + count;
  wholeSamples_ += FrameSamples(data, count);
}

std::int64_t FlacStreamLength::FrameSamples(const std::uint8_t* data, std::int64_t count) {
  // A frame begins with the sync code 0xFFF8 (fixed block size) or 0xFFF9 (variable).
  if (count < 6 || data[0] != 0xFF || (data[1] & 0xFE) != 0xF8) return 0;
  const int code = data[2] >> 4;
  if (code == 1) return 192;
  if (code >= 2 && code <= 5) return std::int64_t{576} << (code - 2);
  if (code >= 8) return std::int64_t{256} << (code - 8);
  if (code != 6 && code != 7) return 0;
  // The block size less one follows the frame number, in 8 or 16 bits.
  const int numberBytes = CodedNumberBytes(data[4]);
  const std::int64_t at = 4 + numberBytes;
  if (numberBytes == 0 || at + (code == 7 ? 2 : 1) > count) return 0;
  return (code == 6 ? data[at] : (data[at] << 8 | data[at + 1])) + 1;
}

std::array<std::uint8_t, 8> FlacStreamLength::LengthField(std::uint32_t rate,
                                                          std::uint16_t channels,
                                                          std::uint16_t bits,
                                                          std::int64_t samples) {
  // 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of samples.
  const std::uint64_t field = std::uint64_t{rate & 0xFFFFF} << 44 |
                              std::uint64_t{(channels - 1u) & 7u} << 41 |
                              std::uint64_t{(bits - 1u) & 31u} << 36 |
                              (static_cast<std::uint64_t>(samples) & 0xFFFFFFFFFull);
  std::array<std::uint8_t, 8> bytes{};
  for (int i = 0; i < 8; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(field >> (56 - 8 * i));
  return bytes;
}

} // namespace corbelle::platform
