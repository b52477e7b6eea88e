#include "platform/audio/playback/NullPlaybackStream.h"

#include <chrono>
#include <vector>

namespace corbelle::platform {

namespace {
constexpr auto kPeriod = std::chrono::milliseconds(20);
}

NullPlaybackStream::NullPlaybackStream(std::uint32_t rate, std::uint16_t channels,
                                       std::shared_ptr<PlaybackSource> source)
    : rate_(rate), channels_(channels), source_(std::move(source)), thread_([this] { Run(); }) {}

NullPlaybackStream::~NullPlaybackStream() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void NullPlaybackStream::Play() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Paused) state_ = State::Playing;
  changed_.notify_all();
}

void NullPlaybackStream::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Playing) state_ = State::Paused;
}

PlaybackStream::State NullPlaybackStream::CurrentState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void NullPlaybackStream::Run() {
  const std::size_t frames = std::max<std::size_t>(1, rate_ * kPeriod.count() / 1000);
  std::vector<float> period(frames * channels_);
  std::unique_lock lock(mutex_);
  auto next = std::chrono::steady_clock::now();
  while (!quit_) {
    if (state_ != State::Playing) {
      changed_.wait(lock, [this] { return quit_ || state_ == State::Playing; });
      next = std::chrono::steady_clock::now();
      continue;
    }
    lock.unlock();
    const std::size_t filled = source_->Fill(std::span(period));
    played_ += static_cast<std::int64_t>(filled);
    next += kPeriod;
    lock.lock();
    if (filled < frames) {
      state_ = State::Finished;
      return;
    }
    changed_.wait_until(lock, next, [this] { return quit_; });
  }
}

} // namespace corbelle::platform
