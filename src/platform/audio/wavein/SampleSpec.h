#pragma once

#include "common/SampleFormat.h"

#include <cstdint>

namespace corbelle::platform {

// What a capture stream delivers: interleaved frames of one sample format, rate and channel
// count.
struct SampleSpec {
  SampleFormat format = SampleFormat::S16;
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;

  std::uint32_t FrameBytes() const { return InfoOf(format).bytes * std::uint32_t{channels}; }
  bool operator==(const SampleSpec&) const = default;
};

} // namespace corbelle::platform
