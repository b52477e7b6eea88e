/*
 * Passes play, pause and quit from the caller to a stream's thread through one mutex and a
 * condition variable. The thread asks AwaitPlaying before each block and reports its end through
 * Finish. Play and Quit notify, as they can end a wait; Pause is noticed at the next AwaitPlaying.
 */
#include "platform/audio/playback/PlaybackControl.h"

namespace corbelle::platform {

void PlaybackControl::Play() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Paused) state_ = State::Playing;
  changed_.notify_all();
}

void PlaybackControl::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Playing) state_ = State::Paused;
}

PlaybackControl::State PlaybackControl::Current() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string PlaybackControl::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void PlaybackControl::Finish(State state, const std::string& failure) {
  std::lock_guard lock(mutex_);
  state_ = state;
  failure_ = failure;
}

void PlaybackControl::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
}

bool PlaybackControl::AwaitPlaying(const std::function<void()>& pause,
                                   const std::function<void()>& resume) {
  std::unique_lock lock(mutex_);
  if (quit_ || state_ != State::Paused) return !quit_ && state_ == State::Playing;
  // The device is told outside the lock: Play and Pause never wait for it.
  lock.unlock();
  pause();
  lock.lock();
  // Play may arrive while pause runs unlocked; testing the state before sleeping catches it.
  changed_.wait(lock, [this] { return quit_ || state_ != State::Paused; });
  if (quit_ || state_ != State::Playing) return false;
  lock.unlock();
  resume();
  return true;
}

bool PlaybackControl::SleepUntil(std::chrono::steady_clock::time_point then) {
  std::unique_lock lock(mutex_);
  // wait_until returns quit_, so reaching the time gives true and quitting gives false.
  return !changed_.wait_until(lock, then, [this] { return quit_; });
}

} // namespace corbelle::platform
