#pragma once

#include "platform/audio/playback/PlaybackStream.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace corbelle::platform {

// The state of a playback stream whose own thread writes to its device: Play and Pause from the
// caller's thread, the stream's end from its own, and the waits of that thread, which return as
// soon as the stream is destroyed (Quit). Shared by the backends that drive a device themselves.
class PlaybackControl {
public:
  using State = PlaybackStream::State;

  void Play();
  void Pause();
  State Current() const;
  std::string Failure() const;
  // From the stream's thread: it played to its end, or failed with the reason for the user.
  void Finish(State state, const std::string& failure = {});
  // Every wait returns false from now on.
  void Quit();

  // The stream's thread, before each block: true at once while it plays; while it is paused,
  // runs pause (without the lock held), waits for Play, then runs resume and is true; false once
  // it quits or has finished.
  bool AwaitPlaying(const std::function<void()>& pause, const std::function<void()>& resume);
  // Waits until then; false once it quits.
  bool SleepUntil(std::chrono::steady_clock::time_point then);

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Paused;
  std::string failure_;
  bool quit_ = false;
};

} // namespace corbelle::platform
