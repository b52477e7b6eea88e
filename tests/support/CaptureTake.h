#pragma once

#include "platform/audio/wavein/CaptureBackend.h"
#include "support/CaptureRecorder.h"
#include "support/ChildDaemon.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace corbelle::test {

// A stream opened on a capture backend with a recorder as its sink: what the backends' tests
// record.
struct CaptureTake {
  std::shared_ptr<CaptureRecorder> recorder;
  std::unique_ptr<platform::CaptureStream> stream;

  // Opens the device at sampleSpec and starts the stream; fails the test where either does not
  // work.
  static CaptureTake Start(platform::CaptureBackend& backend, const platform::CaptureDevice& device,
                           const platform::SampleSpec& sampleSpec);
  // Until the recorder holds that many frames, or the time is up (false).
  bool HasFrames(std::uint64_t frames, std::chrono::milliseconds limit) const;
  // Until the stream has said it failed, or the time is up (false).
  bool HasFailed(std::chrono::milliseconds limit) const;
};

// Until the player of a ramp has ended and each take holds more frames than it had by then:
// what the monitor had of the ramp has come. Fails the test where it does not within limit.
void AwaitRampEnd(ChildDaemon& player, const std::vector<CaptureTake*>& takes, std::uint64_t more,
                  std::chrono::milliseconds limit);

} // namespace corbelle::test
