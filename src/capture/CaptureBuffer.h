#pragma once

#include "platform/audio/wavein/WaveIn.h"

#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// One buffer of the capture ring: the header handed to the device and the samples it fills.
struct CaptureBuffer {
  platform::WaveInHeader header;
  std::vector<std::int16_t> storage;
  std::size_t elements = 0; // the array that the owner sees

  std::span<std::int16_t> Samples() { return {storage.data(), elements}; }
};

} // namespace corbelle
