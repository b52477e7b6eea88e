#pragma once

#include "platform/audio/wavein/CaptureBackend.h"
#include "platform/audio/wavein/NullSignal.h"

namespace corbelle::platform {

// A device with no hardware behind it that delivers a signal in real time, paced by the clock,
// at any format: the whole capture path runs with real timing and no sound server, for tests
// and benchmarks. Listed only where the program is told to try it.
class NullCaptureBackend final : public CaptureBackend {
public:
  explicit NullCaptureBackend(NullSignal signal) : signal_(signal) {}

  std::string Name() const override { return "null"; }
  bool IsServer() const override { return false; }
  bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) override;
  WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                    std::shared_ptr<CaptureSink> sink,
                    std::unique_ptr<CaptureStream>& stream) override;

private:
  NullSignal signal_;
};

} // namespace corbelle::platform
