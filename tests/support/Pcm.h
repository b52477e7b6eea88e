#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace corbelle::test {

// 16-bit PCM of rate and channels, as a recording captures and encodes it.
inline WaveFormat Pcm16(std::int64_t rate, std::int64_t channels) {
  return WaveFormat::MakePcm(static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels),
                             16);
}

// 16-bit samples at the same level in the sample format a device was opened at: a 24-bit or
// 32-bit integer's top bits, or s / 32768 in float; as they are for 16 bits or a record of no
// sample format.
inline std::vector<std::byte> SamplesAt(const WaveFormat& format,
                                        std::span<const std::int16_t> samples) {
  const auto sample = SampleFormatOf(format).value_or(SampleFormat::S16);
  const SampleFormatInfo& info = InfoOf(sample);
  std::vector<std::byte> bytes(samples.size() * info.bytes);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::byte* at = bytes.data() + i * info.bytes;
    if (info.isFloat) {
      const float v = static_cast<float>(samples[i]) / 32768.0F;
      std::memcpy(at, &v, sizeof v);
      continue;
    }
    const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(samples[i]))
                   << (info.validBits - 16);
    // Little-endian, sign-extended through the bytes past the valid bits (S24In4).
    for (std::size_t b = 0; b < info.bytes; ++b)
      at[b] = static_cast<std::byte>((b < 4 ? v >> (8 * b) : 0) & 0xFF);
  }
  return bytes;
}

} // namespace corbelle::test
