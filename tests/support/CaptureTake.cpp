/*
 * Opens a capture stream into a recorder, then answers waits on that recorder with true or false.
 * Failed checks are reported through gtest, and those in AwaitRampEnd leave only that function, so
 * its caller runs on.
 */
#include "support/CaptureTake.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace corbelle::test {

CaptureTake CaptureTake::Start(platform::CaptureBackend& backend,
                               const platform::CaptureDevice& device,
                               const platform::SampleSpec& sampleSpec) {
  CaptureTake take{std::make_shared<CaptureRecorder>(sampleSpec.FrameBytes()), nullptr};
  EXPECT_EQ(backend.Open(device, sampleSpec, take.recorder, take.stream), platform::WaveIn::kOk);
  // EXPECT_EQ does not return on failure, so a take without a stream gets this far and is returned
  // with it null.
  if (take.stream != nullptr) {
    EXPECT_EQ(take.stream->Start(), platform::WaveIn::kOk);
  }
  return take;
}

bool CaptureTake::HasFrames(std::uint64_t frames, std::chrono::milliseconds limit) const {
  return recorder->WaitUntil(
      [&](const CaptureRecorder::Record& record) { return record.Frames() >= frames; }, limit);
}

bool CaptureTake::HasFailed(std::chrono::milliseconds limit) const {
  return recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.failures > 0; }, limit);
}

void AwaitRampEnd(ChildDaemon& player, const std::vector<CaptureTake*>& takes, std::uint64_t more,
                  std::chrono::milliseconds limit) {
  ASSERT_TRUE(Eventually([&] { return player.Ended(); }, limit)) << "the player did not end";
  // Counted from what is held once the player has ended: 1000 frames held and more at 480 means
  // waiting for 1480. Each take gets the whole limit in turn.
  for (CaptureTake* take : takes)
    ASSERT_TRUE(take->HasFrames(take->recorder->Copy().Frames() + more, limit))
        << "the stream stopped delivering";
}

} // namespace corbelle::test
