#pragma once

#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/CaptureStream.h"
#include "platform/audio/wavein/NullSignal.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corbelle::platform {

// The null device's stream: a thread that wakes every period and delivers the frames the clock
// says are due since Start, so a late wake-up delivers more, never less.
class NullCaptureStream final : public CaptureStream {
public:
  NullCaptureStream(NullSignal signal, SampleSpec sampleSpec, std::shared_ptr<CaptureSink> sink);
  ~NullCaptureStream() override;
  NullCaptureStream(const NullCaptureStream&) = delete;
  NullCaptureStream& operator=(const NullCaptureStream&) = delete;

  WaveInStatus Start() override;
  void Stop() override;

private:
  void Run();
  void DeliverDue(std::chrono::steady_clock::time_point now);

  const NullSignal signal_;
  const SampleSpec sampleSpec_;
  const std::shared_ptr<CaptureSink> sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool running_ = false;
  bool quit_ = false;
  std::chrono::steady_clock::time_point started_;
  std::uint64_t framesDelivered_ = 0; // since Start
  std::uint64_t framesBefore_ = 0;    // of the earlier starts, so the signal runs on
  std::vector<std::byte> frames_;     // the thread's own, kept from period to period
  std::thread thread_;
};

} // namespace corbelle::platform
