#pragma once

#include <cstdint>

namespace corbelle::platform {

// Frames a device dropped, at the place in the recording where they are missing: atFrame
// frames had been delivered since Open when the loss happened.
struct FrameLoss {
  std::uint64_t atFrame = 0;
  std::uint64_t frames = 0;
  bool operator==(const FrameLoss&) const = default;
};

} // namespace corbelle::platform
