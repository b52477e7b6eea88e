#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corbelle {

// The wave format record: 18 bytes little-endian, then cbSize extra bytes that a codec defines.
struct WaveFormat {
  static constexpr std::size_t kBaseSize = 18;
  static constexpr std::uint16_t kTagPcm = 1;

  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::vector<std::uint8_t> extra; // cbSize is its length

  // PCM of the given rate, channels and width: block alignment bits / 8 x channels rounded to
  // nearest (ties to even), average bytes per second block alignment x rate, no extra bytes.
  static WaveFormat MakePcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits);

  std::uint16_t CbSize() const { return static_cast<std::uint16_t>(extra.size()); }
  std::size_t RecordSize() const { return kBaseSize + extra.size(); }

  // The record as it is stored in a file: 18 bytes plus the extra bytes.
  std::vector<std::uint8_t> Serialize() const;

  // Reads a record; nothing when fewer than 18 bytes, or fewer than 18 + cbSize, are given. A
  // 16-byte PCM record (no cbSize field) is also accepted.
  static std::optional<WaveFormat> Parse(std::span<const std::uint8_t> bytes);

  bool operator==(const WaveFormat&) const = default;
};

} // namespace corbelle
