#pragma once

#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/CaptureStream.h"
#include "platform/audio/wavein/SampleSpec.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// One open ALSA capture PCM and the thread that reads it while started.
//
// No call waits for a read to finish: a device (or a sound server behind a plugin) that vanishes
// can leave a read blocked inside its library for good, and stop and close must still return.
// A thread that does not end within a grace period at close is left behind; it owns the PCM and
// its state, and it delivers nothing any more.
class AlsaCaptureStream final : public CaptureStream {
public:
  // Opens the PCM at exactly the sampleSpec; kOk or the reason it could not.
  static WaveInStatus Open(const std::string& pcm, const SampleSpec& sampleSpec,
                           std::shared_ptr<CaptureSink> sink,
                           std::unique_ptr<CaptureStream>& stream);
  ~AlsaCaptureStream() override;
  AlsaCaptureStream(const AlsaCaptureStream&) = delete;
  AlsaCaptureStream& operator=(const AlsaCaptureStream&) = delete;

  WaveInStatus Start() override;
  void Stop() override;

private:
  struct State;
  explicit AlsaCaptureStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

} // namespace corbelle::platform
