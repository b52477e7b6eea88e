#pragma once

#include "common/Marker.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace corbelle::platform {

// A FLAC CUESHEET block's body holding a take's markers as the tracks of a CD, track n at marker
// n as the chapters are numbered (track 1 from the start, marker 1 its index 1), the lead-out at
// the stream's end. The CD's rules hold for the
// tracks: 44.1 kHz, every offset in whole CD frames of 588 samples (a marker moves back to the
// one it falls in), at most 99 tracks. The sheet says it is a CD's (with the CD's lead-in) when
// the stream ends on a whole CD frame too.
class FlacCueSheet {
public:
  static constexpr std::int32_t kCdRate = 44100;
  static constexpr std::int64_t kCdFrame = 588;

  // The body for the markers of a stream of that many frames; none without a marker, at another
  // rate than a CD's, for more than 99, or when two fall in one CD frame or one in the last.
  static std::optional<std::vector<std::uint8_t>> Body(std::span<const Marker> markers,
                                                       std::int32_t rate, std::int64_t frames);

private:
  struct Index {
    std::uint8_t number;
    std::int64_t offset;
  };
  static void PutTrack(std::vector<std::uint8_t>& out, std::int64_t offset, std::uint8_t number,
                       std::initializer_list<Index> indices);
};

} // namespace corbelle::platform
