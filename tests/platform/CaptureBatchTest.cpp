// What a capture stream gathers between two hand-offs reaches the sink whole and in order.
#include "platform/audio/wavein/CaptureBatch.h"
#include "support/CaptureRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace corbelle::platform {
namespace {

// Byte lists below read in fours: eight bytes are two whole frames.
constexpr std::uint32_t kFrameBytes = 4;

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int value : values)
    bytes.push_back(static_cast<std::byte>(value));
  return bytes;
}

// Hands what gathered holds to a recorder, as a stream's thread does.
void Hand(CaptureBatch& gathered, CaptureBatch& handed, test::CaptureRecorder& recorder) {
  // MoveTo says false when there is nothing to hand over, and the recorder is then not called.
  if (gathered.MoveTo(handed)) handed.HandTo(recorder);
}

// Two losses with no frame between them join into one of 5 after frame 2. The first failure closes
// the batch: later bytes, losses and a second reason leave no trace.
TEST(CaptureBatchTest, FramesLossesAndTheFailureReachTheSinkInTheirOrder) {
  CaptureBatch gathered(kFrameBytes), handed(kFrameBytes);
  test::CaptureRecorder recorder(kFrameBytes);
  gathered.Keep(Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  gathered.Lose(3);
  gathered.Lose(2);
  gathered.Keep(Bytes({9, 10, 11, 12}));
  gathered.Fail("gone");
  gathered.Keep(Bytes({13, 14, 15, 16}));
  gathered.Lose(1);
  gathered.Fail("again");
  Hand(gathered, handed, recorder);
  // A second hand-off must add nothing, or the bytes and the failure would be recorded twice.
  Hand(gathered, handed, recorder);

  const test::CaptureRecorder::Record record = recorder.Copy();
  EXPECT_EQ(record.bytes, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(record.losses, (std::vector<FrameLoss>{{2, 5}}));
  EXPECT_EQ(record.failures, 1);
  EXPECT_EQ(record.reason, "gone");
  EXPECT_FALSE(record.deliveredAfterFailure);
  // The failure stays known here even after it has been handed on.
  EXPECT_TRUE(gathered.Failed());
}

TEST(CaptureBatchTest, APartOfAFrameWaitsForTheRestOrIsLostWithTheFramesAfterIt) {
  CaptureBatch gathered(kFrameBytes), handed(kFrameBytes);
  test::CaptureRecorder recorder(kFrameBytes);
  // Six bytes are one frame and a half: 5 and 6 stay behind until 7 and 8 complete them, which in
  // turn leaves 9 waiting.
  gathered.Keep(Bytes({1, 2, 3, 4, 5, 6}));
  Hand(gathered, handed, recorder);
  EXPECT_EQ(recorder.Copy().bytes, Bytes({1, 2, 3, 4}));
  EXPECT_FALSE(gathered.MoveTo(handed)) << "a part of a frame is nothing to hand";
  gathered.Keep(Bytes({7, 8, 9}));
  Hand(gathered, handed, recorder);
  EXPECT_EQ(recorder.Copy().bytes, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  gathered.Lose(2); // the waiting 9 is the third frame lost
  gathered.Keep(Bytes({10, 11, 12, 13}));
  Hand(gathered, handed, recorder);

  const test::CaptureRecorder::Record record = recorder.Copy();
  EXPECT_EQ(record.bytes, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}));
  // The loss stands after 2 frames although they came in separate hand-offs, so positions count
  // from the start of the stream, not of the batch.
  EXPECT_EQ(record.losses, (std::vector<FrameLoss>{{2, 3}}));
  EXPECT_FALSE(record.partialFrames);
}

// Clear drops the kept frame and the loss, yet the failure alone is still enough for a hand-off,
// so the sink learns that the stream has ended.
TEST(CaptureBatchTest, ClearingForgetsTheFramesButNotTheFailure) {
  CaptureBatch gathered(kFrameBytes), handed(kFrameBytes);
  test::CaptureRecorder recorder(kFrameBytes);
  gathered.Keep(Bytes({1, 2, 3, 4}));
  gathered.Lose(1);
  gathered.Fail("gone");
  gathered.Clear();
  Hand(gathered, handed, recorder);
  const test::CaptureRecorder::Record record = recorder.Copy();
  EXPECT_TRUE(record.bytes.empty());
  EXPECT_TRUE(record.losses.empty());
  EXPECT_EQ(record.failures, 1);
}

} // namespace
} // namespace corbelle::platform
