/*
 * Gathers what a capture stream delivers, loses and reports as failure into one record under a
 * mutex, notifying waiters each time. A waiter's condition runs with that mutex held, so it must
 * not call back into the recorder. Copy gives a snapshot to read outside the lock.
 */
#include "support/CaptureRecorder.h"

namespace corbelle::test {

std::uint64_t CaptureRecorder::Record::FramesLost() const {
  std::uint64_t lost = 0;
  for (const platform::FrameLoss& loss : losses)
    lost += loss.frames;
  return lost;
}

void CaptureRecorder::StallOnceAt(std::uint64_t frames, std::chrono::milliseconds time) {
  std::lock_guard lock(mutex_);
  stallAt_ = frames;
  stall_ = time;
}

bool CaptureRecorder::WaitUntil(const std::function<bool(const Record&)>& holds,
                                std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return holds(record_); });
}

CaptureRecorder::Record CaptureRecorder::Copy() const {
  std::lock_guard lock(mutex_);
  return record_;
}

void CaptureRecorder::Release() {
  {
    std::lock_guard lock(mutex_);
    // Stays set, so a stall armed later ends at once.
    released_ = true;
  }
  changed_.notify_all();
}

void CaptureRecorder::Deliver(std::span<const std::byte> frames) {
  std::unique_lock lock(mutex_);
  record_.deliveredAfterFailure |= record_.failures != 0;
  record_.partialFrames |= frames.size() % record_.frameBytes != 0;
  record_.bytes.insert(record_.bytes.end(), frames.begin(), frames.end());
  std::chrono::milliseconds stall{0};
  // The swap takes the stall and leaves zero, so it happens once: with stallAt_ 100, the delivery
  // going from 90 to 110 frames stalls, the next does not.
  if (stall_.count() != 0 && record_.Frames() >= stallAt_) std::swap(stall, stall_);
  record_.stalled = stall.count() != 0;
  changed_.notify_all();
  // The stall is what the test makes happen, not a wait for something.
  changed_.wait_for(lock, stall, [this] { return released_; });
  record_.stalled = false;
}

void CaptureRecorder::Lost(std::uint64_t frames) {
  {
    std::lock_guard lock(mutex_);
    record_.losses.push_back({record_.Frames(), frames});
  }
  changed_.notify_all();
}

void CaptureRecorder::Failed(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    ++record_.failures;
    record_.reason = reason;
  }
  changed_.notify_all();
}

} // namespace corbelle::test
