#pragma once

#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/FrameLoss.h"
#include "platform/audio/wavein/WaveIn.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace corbelle::platform {

// The wave-input protocol of one open device, written once for every backend: the buffers
// queued to it are filled in queue order with what the stream delivers and each is posted back
// to the callback window when full; Stop posts back the partly filled one, Reset every queued
// one; losses are kept at their place in the recording; a failure is posted once.
//
// The stream delivers on its own thread whether or not a buffer is queued (a sound server pushes
// its blocks), so frames that find no buffer wait in a backlog of a few seconds, which the next
// queued buffers take first: an owner busy for a while loses nothing. What overflows the backlog
// is counted as lost.
class CaptureQueue final : public CaptureSink {
public:
  static constexpr std::uint32_t kBacklogSeconds = 10;

  struct Owner {
    WindowSystem* windows = nullptr;
    WindowHandle window = 0;
    WaveInHandle self = 0;
    // Told of a failure's reason, on the stream's thread.
    std::function<void(const std::string&)> onFailure;
  };

  CaptureQueue(Owner owner, std::uint32_t frameBytes, std::uint32_t rate);

  // The owner's side (the GUI thread).
  void Add(WaveInHeader& header);
  void Start();
  // Stops taking frames: the backlog fills what is queued, and the partly filled buffer goes back.
  void Stop();
  // Stops taking frames and posts back every queued buffer.
  void Reset();
  // Nothing is taken or posted any more; the queue must be empty.
  void Close();
  // Posts back the buffer being filled as it is, as a device that hands over whole blocks does.
  void EndBuffer();
  bool Empty() const;
  bool HasFailed() const;
  std::size_t Queued() const;
  WaveInHeader* Front() const;
  std::uint64_t FramesLost() const;
  std::vector<FrameLoss> Losses() const;

  // The stream's side.
  void Deliver(std::span<const std::byte> frames) override;
  void Lost(std::uint64_t frames) override;
  void Failed(const std::string& reason) override;
  std::uint64_t FramesWanted() const override;

private:
  bool Taking() const { return running_ && !failed_ && !closed_; }
  // Copies what fits into the queued buffers in order, posting back each one that is full;
  // returns the bytes taken.
  std::size_t Fill(const std::byte* data, std::size_t bytes);
  void TakeBacklog();
  void Keep(const std::byte* data, std::size_t bytes);
  void AddLoss(std::uint64_t frames);
  void HandBack(WaveInHeader& header);
  void HandBackFront();

  Owner owner_;
  const std::uint32_t frameBytes_;
  const std::size_t backlogLimit_;

  mutable std::mutex mutex_;
  std::deque<WaveInHeader*> queue_;
  std::deque<std::byte> backlog_;
  std::vector<FrameLoss> losses_;
  std::uint64_t framesTaken_ = 0;
  bool running_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

} // namespace corbelle::platform
