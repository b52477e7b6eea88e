#pragma once

#include "common/SampleFormat.h"
#include "platform/audio/wavein/FrameLoss.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle::test {

// Stereo 16-bit frames that each carry their own number: the left sample is its low 16 bits
// (so a ramp of more than 65536 frames takes every 16-bit value), the right its high 16 bits
// with a pattern that keeps them far from zero. A capture of it shows where each frame came
// from, so a test finds a changed sample, a frame lost or one repeated.
class CounterRamp {
public:
  static constexpr int kChannels = 2;
  static constexpr std::int64_t kNone = -1;

  // Writes frames 0 .. frames-1 as raw little-endian samples after leadIn frames of silence;
  // false if it cannot. (A sound server may swallow the first moments of a stream that starts
  // playing while a monitor of its output is recorded; the lead-in is what it swallows.)
  static bool Write(const std::string& path, std::uint32_t leadIn, std::uint32_t frames);
  // The number each stereo frame of a capture in format carries, or kNone for a frame that is
  // not the ramp's 16-bit samples exactly as the format widens them (<<8, <<16, /32768).
  static std::vector<std::int64_t> Numbers(std::span<const std::byte> capture, SampleFormat format);
  // Where frame 0 is in numbers, or numbers.size() when it is not there.
  static std::size_t Start(const std::vector<std::int64_t>& numbers);
  // Where a capture of a ramp of frames skips some, from the ramp's first frame to its last: each
  // at the frames of the capture before it, with how many are missing there.
  static std::vector<platform::FrameLoss> Skips(const std::vector<std::int64_t>& numbers,
                                                std::uint64_t frames);
};

} // namespace corbelle::test
