#pragma once

#include <cstdint>
#include <string>

namespace corbelle::platform {

// One open playback stream on the sound server's default output (or the system's default
// device), pulling its source from a thread of its own. It opens paused, with its first frames
// already taken, so Play is heard at once. Destroying it closes it and ends its thread.
class PlaybackStream {
public:
  enum class State { Paused, Playing, Finished, Failed };

  virtual ~PlaybackStream() = default;

  virtual void Play() = 0;
  // Holds what it has not played yet, for the next Play.
  virtual void Pause() = 0;
  // The frames of the source heard so far: what the device has played, not what it was given.
  virtual std::int64_t FramesPlayed() const = 0;
  // Finished once the source has ended and its last frame is played.
  virtual State CurrentState() const = 0;
  // Why it failed (the server went away, ...), for the user.
  virtual std::string Failure() const = 0;

protected:
  PlaybackStream() = default;
  PlaybackStream(const PlaybackStream&) = default;
  PlaybackStream& operator=(const PlaybackStream&) = default;
};

} // namespace corbelle::platform
