#pragma once

#include "platform/audio/wavein/WaveIn.h"

namespace corbelle::platform {

// One open capture device of a backend: it delivers frames to its sink from a thread of its own
// (a sound server's thread loop counts as that thread) between Start and Stop. Destroying it
// closes the device; it must return even when the device or its server hangs (a thread that
// cannot end is left behind, holding the sink and touching nothing else).
class CaptureStream {
public:
  virtual ~CaptureStream() = default;

  // Starts delivering; a stopped stream may be started again.
  virtual WaveInStatus Start() = 0;
  // Stops delivering and drops what the device holds. A frame or two may still reach the sink
  // after it returns; the sink discards them.
  virtual void Stop() = 0;

protected:
  CaptureStream() = default;
  CaptureStream(const CaptureStream&) = default;
  CaptureStream& operator=(const CaptureStream&) = default;
};

} // namespace corbelle::platform
