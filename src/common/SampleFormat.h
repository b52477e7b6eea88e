#pragma once

#include "common/WaveFormat.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace corbelle {

// The sample formats a take can be captured in: interleaved, little-endian, signed integers or
// IEEE float.
enum class SampleFormat : std::uint8_t {
  S16,    // 16-bit integers
  S24In3, // 24-bit integers packed in 3 bytes
  S24In4, // 24-bit integers in the low 3 bytes of 4, sign-extended
  S32,    // 32-bit integers
  F32,    // 32-bit float, full scale at +-1.0
};

// What each sample format is: one row of a table, read by every backend and the wave input.
struct SampleFormatInfo {
  SampleFormat format;
  std::uint16_t bytes;     // per sample
  std::uint16_t validBits; // of those bytes
  bool isFloat;
  std::string_view name;
};

const SampleFormatInfo& InfoOf(SampleFormat format);

// The sample format a wave format record describes: PCM of 16, 24 (block alignment telling 3 or
// 4 bytes a sample) or 32 bits, or 32-bit IEEE float; nothing for any other record.
std::optional<SampleFormat> SampleFormatOf(const WaveFormat& format);

} // namespace corbelle
