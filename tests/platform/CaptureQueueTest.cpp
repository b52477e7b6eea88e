// The wave-input protocol as every backend gets it: what a stream delivers reaches the queued
// buffers in order, waits in the backlog while none is queued, and what is lost is kept at its
// place in the recording.
#include "platform/audio/wavein/CaptureQueue.h"
#include "platform/desktop/window/WindowRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace corbelle::platform {
namespace {

constexpr std::uint32_t kFrameBytes = 4; // 16-bit stereo
constexpr std::uint32_t kRate = 1000;    // a backlog of ten seconds is 10000 frames

class CaptureQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_ = windows_->CreateWindow("STATIC", "WAVE_IN_WINDOW");
    windows_->SetWindowProc(
        window_, [this](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
          if (message == WaveIn::kMessageData)
            returned_.push_back(reinterpret_cast<WaveInHeader*>(lParam));
          if (message == WaveIn::kMessageFailed) ++failures_;
          return LResult{0};
        });
    queue_.emplace(CaptureQueue::Owner{windows_.get(), window_, 0x1000, {}}, kFrameBytes, kRate);
    queue_->Start();
  }

  // count buffers of frames each, queued.
  void Queue(std::size_t count, std::uint32_t frames) {
    for (std::size_t i = 0; i < count; ++i) {
      auto& storage = storage_.emplace_back(frames * kFrameBytes);
      auto& header = headers_.emplace_back();
      header.data = storage.data();
      header.bufferLength = frames * kFrameBytes;
      queue_->Add(header);
    }
  }

  // frames frames counting on from where the last delivery ended: frame i holds i in each byte
  // pair, so order and gaps show.
  void Deliver(std::uint32_t frames) {
    std::vector<std::uint16_t> samples(frames * 2);
    for (std::uint32_t f = 0; f < frames; ++f)
      samples[2 * f] = samples[2 * f + 1] = static_cast<std::uint16_t>(next_++);
    queue_->Deliver(std::as_bytes(std::span(samples)));
  }

  // The frame numbers the returned buffers hold, in the order they came back.
  std::vector<std::uint16_t> ReturnedFrames() {
    windows_->Pump();
    std::vector<std::uint16_t> frames;
    for (const WaveInHeader* header : returned_)
      for (std::uint32_t at = 0; at < header->bytesRecorded; at += kFrameBytes) {
        std::uint16_t frame = 0;
        std::memcpy(&frame, header->data + at, sizeof frame);
        frames.push_back(frame);
      }
    return frames;
  }

  static std::vector<std::uint16_t> Counting(std::uint16_t from, std::uint16_t count) {
    std::vector<std::uint16_t> frames(count);
    std::iota(frames.begin(), frames.end(), from);
    return frames;
  }

  std::shared_ptr<WindowRegistry> windows_ = std::make_shared<WindowRegistry>();
  WindowHandle window_ = 0;
  std::optional<CaptureQueue> queue_;
  std::deque<std::vector<std::byte>> storage_;
  std::deque<WaveInHeader> headers_;
  std::vector<WaveInHeader*> returned_;
  int failures_ = 0;
  std::uint32_t next_ = 0;
};

TEST_F(CaptureQueueTest, FramesWithNoBufferWaitAndTheNextBuffersTakeThemFirstInOrder) {
  Queue(1, 100);
  Deliver(250); // one buffer's worth goes back at once, the rest waits
  EXPECT_EQ(ReturnedFrames(), Counting(0, 100));
  EXPECT_EQ(queue_->FramesWanted(), CaptureQueue::kBacklogSeconds * kRate - 150);
  Queue(2, 100); // the first takes 100 of the waiting frames at once, the second the rest
  EXPECT_EQ(ReturnedFrames(), Counting(0, 200));
  Deliver(50);
  EXPECT_EQ(ReturnedFrames(), Counting(0, 300));
  EXPECT_EQ(queue_->FramesLost(), 0u);
}

TEST_F(CaptureQueueTest, WhatOverflowsTheBacklogIsLostWhereItWasMissing) {
  const std::uint32_t backlog = CaptureQueue::kBacklogSeconds * kRate;
  Deliver(backlog + 30);
  queue_->Lost(7); // the stream learnt of a gap just after
  queue_->Lost(3);
  EXPECT_EQ(queue_->FramesLost(), 40u);
  EXPECT_EQ(queue_->Losses(), (std::vector<FrameLoss>{{backlog, 40}}));
  Queue(1, 10);
  Deliver(5);
  queue_->Lost(2);
  EXPECT_EQ(queue_->Losses(), (std::vector<FrameLoss>{{backlog, 40}, {backlog + 5, 2}}));
}

TEST_F(CaptureQueueTest, StopFillsTheQueuedBuffersFromTheBacklogAndReturnsThePartlyFilledOne) {
  Deliver(150);
  Queue(1, 100); // takes 100 at once
  Queue(1, 100); // takes the other 50
  queue_->Stop();
  Deliver(20); // after the stop: not part of the recording
  const auto frames = ReturnedFrames();
  EXPECT_EQ(frames, Counting(0, 150));
  ASSERT_EQ(returned_.size(), 2u);
  EXPECT_EQ(returned_[1]->bytesRecorded, 50 * kFrameBytes);
  EXPECT_EQ(returned_[1]->flags & (WaveIn::kDone | WaveIn::kInQueue), WaveIn::kDone);
  EXPECT_TRUE(queue_->Empty());
}

TEST_F(CaptureQueueTest, ResetReturnsEveryBufferAndAStrayByteNeverShiftsTheFrames) {
  Queue(3, 100);
  const std::array<std::byte, 6> oneAndAHalf{};
  queue_->Deliver(oneAndAHalf);
  queue_->Reset();
  windows_->Pump();
  ASSERT_EQ(returned_.size(), 3u);
  EXPECT_EQ(returned_[0]->bytesRecorded, kFrameBytes);
  EXPECT_EQ(returned_[1]->bytesRecorded, 0u);
}

TEST_F(CaptureQueueTest, AFailureIsPostedOnceAndNothingIsTakenAfterIt) {
  std::string reason;
  Queue(2, 100);
  Deliver(10);
  queue_->Failed("the server went away");
  queue_->Failed("again");
  Deliver(10);
  queue_->Lost(5);
  windows_->Pump();
  EXPECT_EQ(failures_, 1);
  EXPECT_TRUE(queue_->HasFailed());
  EXPECT_EQ(queue_->FramesLost(), 0u);
  queue_->Stop();
  EXPECT_EQ(ReturnedFrames(), Counting(0, 10));
}

TEST_F(CaptureQueueTest, ACloseEndsAllPostingAndFramesBeforeTheStartAreDropped) {
  CaptureQueue unstarted({windows_.get(), window_, 0x2000, {}}, kFrameBytes, kRate);
  std::vector<std::byte> bytes(40 * kFrameBytes);
  unstarted.Deliver(bytes);
  EXPECT_EQ(unstarted.FramesWanted(), CaptureQueue::kBacklogSeconds * kRate);

  Queue(1, 100);
  queue_->Close();
  Deliver(200);
  queue_->Failed("late");
  windows_->Pump();
  EXPECT_TRUE(returned_.empty());
  EXPECT_EQ(failures_, 0);
}

} // namespace
} // namespace corbelle::platform
