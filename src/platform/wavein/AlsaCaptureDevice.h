#pragma once

#include "platform/wavein/WaveIn.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// One open capture device and the thread that fills its queued buffers in queue order, handing
// each back to the callback window as a posted message.
//
// The thread reads into a buffer of its own and copies into the queued buffers under the lock,
// so no call ever waits for a read to finish: a sound server that vanishes can leave a read
// blocked inside its client library for good, and stop, reset and close must still return. A
// thread that does not end within a grace period at close is left behind; it owns the PCM and
// its state, and it touches no buffer and posts nothing any more.
class AlsaCaptureDevice {
public:
  AlsaCaptureDevice(WindowSystem& windows, WindowHandle window, WaveInHandle self);
  ~AlsaCaptureDevice();
  AlsaCaptureDevice(const AlsaCaptureDevice&) = delete;
  AlsaCaptureDevice& operator=(const AlsaCaptureDevice&) = delete;

  WaveInStatus Open(const std::string& pcm, const WaveFormat& format);
  WaveInStatus AddBuffer(WaveInHeader& header);
  WaveInStatus Start();
  // Stops filling; the partly filled buffer goes back.
  WaveInStatus Stop();
  // Stops and gives back every queued buffer.
  WaveInStatus Reset();
  // Refuses while buffers are queued; the device can be dropped once this succeeded.
  WaveInStatus Close();
  std::uint64_t FramesLost() const;

private:
  struct State;

  WaveInStatus Configure(const WaveFormat& format);
  // Stops filling and gives back the partly filled buffer, or every queued one.
  WaveInStatus Halt(bool everyBuffer);
  void EndThread();

  std::shared_ptr<State> state_;
};

} // namespace corbelle::platform
