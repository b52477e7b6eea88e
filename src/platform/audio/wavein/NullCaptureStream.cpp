/*
 * Turns elapsed time into frames: a worker thread sleeps to the next period boundary, counts the
 * frames due by the clock and passes the signal's bytes to the sink. Start and Stop only change
 * state under the mutex. The sink is called with the mutex released, so a slow one does not hold
 * them up.
 */
#include "platform/audio/wavein/NullCaptureStream.h"

#include <vector>

namespace corbelle::platform {

namespace {

constexpr auto kPeriod = std::chrono::milliseconds(50);

} // namespace

// thread_ is declared last, so every member Run uses is built before the thread starts.
NullCaptureStream::NullCaptureStream(NullSignal signal, SampleSpec sampleSpec,
                                     std::shared_ptr<CaptureSink> sink)
    : signal_(signal), sampleSpec_(sampleSpec), sink_(std::move(sink)), thread_([this] { Run(); }) {
}

NullCaptureStream::~NullCaptureStream() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

WaveInStatus NullCaptureStream::Start() {
  {
    std::lock_guard lock(mutex_);
    if (running_) return WaveIn::kOk;
    running_ = true;
    started_ = std::chrono::steady_clock::now();
    // After a start that delivered 4800 frames, the next one continues the signal at frame 4800,
    // while its due count begins at 0.
    framesBefore_ += framesDelivered_;
    framesDelivered_ = 0;
  }
  wake_.notify_all();
  return WaveIn::kOk;
}

void NullCaptureStream::Stop() {
  std::lock_guard lock(mutex_);
  running_ = false;
}

void NullCaptureStream::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!running_) {
      wake_.wait(lock, [this] { return quit_ || running_; });
      continue;
    }
    // The next whole period since the start: 120 ms in, 120 / 50 gives 2, so the wake-up is at 150
    // ms.
    const auto next =
        started_ + kPeriod * (1 + (std::chrono::steady_clock::now() - started_) / kPeriod);
    wake_.wait_until(lock, next, [this] { return quit_ || !running_; });
    if (quit_ || !running_) continue;
    lock.unlock();
    DeliverDue(std::chrono::steady_clock::now());
    lock.lock();
  }
}

void NullCaptureStream::DeliverDue(std::chrono::steady_clock::time_point now) {
  std::uint64_t first = 0;
  std::uint64_t due = 0;
  {
    std::lock_guard lock(mutex_);
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - started_);
    // Counted from the start each time, so a fraction of a frame carries over: 50 ms at 48000 Hz
    // is 2400 frames.
    const std::uint64_t total =
        static_cast<std::uint64_t>(elapsed.count()) * sampleSpec_.rate / 1000000;
    if (total <= framesDelivered_) return;
    due = total - framesDelivered_;
    first = framesBefore_ + framesDelivered_;
    framesDelivered_ = total;
  }
  frames_.resize(due * sampleSpec_.FrameBytes());
  signal_.Write(sampleSpec_, first, frames_);
  sink_->Deliver(frames_);
}

} // namespace corbelle::platform
