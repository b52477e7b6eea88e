#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"

#include <cstdint>

namespace corbelle {

// What a take's blocks are from the capture on. A 16-bit take is carried in 16-bit integers, the
// effect chain's exact path; every wider take (24 or 32-bit integers, 32-bit float) is carried
// in 32-bit float at full scale +-1.0 from the capture on, whatever the device delivered, so
// the chain never clips it and the file's format alone decides where it ends.
struct TakeFormat {
  std::int32_t rate = 44100;
  std::int16_t channels = 2;
  SampleFormat captured = SampleFormat::S16;

  bool IsWide() const { return captured != SampleFormat::S16; }
  // The depth the take was captured at: 16, 24 or 32 (float counts as 32). A file of fewer bits
  // is reached with dither; one of as many or more takes the samples as they are.
  std::uint16_t CapturedBits() const { return InfoOf(captured).validBits; }
  // The record the device is opened with: the captured format at the rate and channels.
  WaveFormat Capture() const;
  // The record of the blocks the engine hands on (to the chain, the display and the encoder):
  // 16-bit PCM, or 32-bit IEEE float for a wide take.
  WaveFormat Blocks() const;
  std::int32_t BlockFrameBytes() const { return channels * (IsWide() ? 4 : 2); }

  bool operator==(const TakeFormat&) const = default;
};

} // namespace corbelle
