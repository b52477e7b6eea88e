#pragma once

#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/FrameLoss.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace corbelle::test {

// A capture sink that keeps everything a stream says, for a test to wait on and look at. It can
// stall its stream once, as a reader that stops reading for a while.
class CaptureRecorder final : public platform::CaptureSink {
public:
  struct Record {
    std::uint32_t frameBytes = 0;
    std::vector<std::byte> bytes;
    std::vector<platform::FrameLoss> losses; // each at the frames delivered before it
    int failures = 0;
    std::string reason;
    bool deliveredAfterFailure = false;
    bool partialFrames = false; // a delivery that was not whole frames
    bool stalled = false;       // a delivery is stalled now

    std::uint64_t Frames() const { return bytes.size() / frameBytes; }
    std::uint64_t FramesLost() const;
  };

  explicit CaptureRecorder(std::uint32_t frameBytes) { record_.frameBytes = frameBytes; }

  // The delivery that brings the frames to at least frames does not return for time, or until
  // Release().
  void StallOnceAt(std::uint64_t frames, std::chrono::milliseconds time);
  void Release();
  // Waits until holds(record) or the time is up; false then.
  bool WaitUntil(const std::function<bool(const Record&)>& holds, std::chrono::milliseconds limit);
  Record Copy() const;

  void Deliver(std::span<const std::byte> frames) override;
  void Lost(std::uint64_t frames) override;
  void Failed(const std::string& reason) override;

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Record record_;
  std::uint64_t stallAt_ = 0;
  std::chrono::milliseconds stall_{0};
  bool released_ = false;
};

} // namespace corbelle::test
