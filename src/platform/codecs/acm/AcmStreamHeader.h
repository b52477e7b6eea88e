#pragma once

#include <cstdint>

namespace corbelle::platform {

// One conversion's buffers. The caller owns both buffers; a stream reads sourceLength bytes and
// reports what it took and what it produced. Prepare fixes the buffers: later conversions use the
// same ones and at most the prepared lengths, and Unprepare wants the prepared lengths back.
struct AcmStreamHeader {
  std::uint8_t* source = nullptr;
  std::uint32_t sourceLength = 0;
  std::uint32_t sourceLengthUsed = 0;
  std::uint8_t* destination = nullptr;
  std::uint32_t destinationLength = 0;
  std::uint32_t destinationLengthUsed = 0;

  // Kept by the stream that prepared the header; callers leave them alone.
  const void* preparedBy = nullptr;
  std::uint8_t* preparedSource = nullptr;
  std::uint32_t preparedSourceLength = 0;
  std::uint8_t* preparedDestination = nullptr;
  std::uint32_t preparedDestinationLength = 0;
};

} // namespace corbelle::platform
