#pragma once

#include <cstddef>
#include <span>

namespace corbelle::platform {

// What a playback stream plays: interleaved 32-bit float frames, pulled by the stream's thread
// as the device wants them.
class PlaybackSource {
public:
  virtual ~PlaybackSource() = default;
  // Fills whole frames of out from the start and returns how many; fewer than out holds at the
  // end of the sound, after which the stream plays what it has and finishes.
  virtual std::size_t Fill(std::span<float> out) = 0;

protected:
  PlaybackSource() = default;
  PlaybackSource(const PlaybackSource&) = default;
  PlaybackSource& operator=(const PlaybackSource&) = default;
};

} // namespace corbelle::platform
