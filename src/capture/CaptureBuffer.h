#pragma once

#include "platform/audio/wavein/WaveIn.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// One buffer of the capture ring: the header handed to the device and the bytes it fills, in
// the sample format and channels the device was opened at. A 16-bit take whose device delivers
// its channels as they are is seen by the owner in place, as elements 16-bit samples.
struct CaptureBuffer {
  platform::WaveInHeader header;
  // Whole 16-bit elements, so the 16-bit view of the bytes is aligned and in bounds.
  std::vector<std::int16_t> storage;
  std::size_t elements = 0; // the array that the owner sees of a 16-bit take

  std::span<std::int16_t> Samples() { return {storage.data(), elements}; }
  std::span<const std::byte> Recorded() const {
    return std::as_bytes(std::span(storage)).first(header.bytesRecorded);
  }
};

} // namespace corbelle
