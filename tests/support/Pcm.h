#pragma once

#include "common/WaveFormat.h"

#include <cstdint>

namespace corbelle::test {

// 16-bit PCM of rate and channels, as a recording captures and encodes it.
inline WaveFormat Pcm16(std::int64_t rate, std::int64_t channels) {
  return WaveFormat::MakePcm(static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels),
                             16);
}

} // namespace corbelle::test
