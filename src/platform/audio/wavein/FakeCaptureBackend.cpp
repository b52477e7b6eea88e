/*
 * Answers scans and opens from values the test has set. Open hands the sink to a Stream and shares
 * one flag with it, through which Started follows the stream's Start, Stop and destruction. sink_
 * is only a weak reference: it ends when the last holder of the sink lets go, and then the next
 * Open can succeed.
 */
#include "platform/audio/wavein/FakeCaptureBackend.h"

namespace corbelle::platform {

class FakeCaptureBackend::Stream final : public CaptureStream {
public:
  Stream(std::shared_ptr<bool> started, std::shared_ptr<CaptureSink> sink)
      : started_(std::move(started)), sink_(std::move(sink)) {}
  ~Stream() override { *started_ = false; }
  WaveInStatus Start() override {
    *started_ = true;
    return WaveIn::kOk;
  }
  void Stop() override { *started_ = false; }

private:
  std::shared_ptr<bool> started_;
  std::shared_ptr<CaptureSink> sink_;
};

bool FakeCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string& reason) {
  // Refused scans count too.
  ++scans_;
  if (refusal_) {
    reason = *refusal_;
    return false;
  }
  for (const std::string& name : devices_)
    devices.push_back({name, name, server_ ? CaptureDeviceKind::Server : CaptureDeviceKind::Card,
                       name, "", channels_, 0});
  return true;
}

WaveInStatus FakeCaptureBackend::Open(const CaptureDevice&, const SampleSpec& sampleSpec,
                                      std::shared_ptr<CaptureSink> sink,
                                      std::unique_ptr<CaptureStream>& stream) {
  // Noted before any refusal, so OpenedSpec shows failed attempts as well, while opens_ counts
  // successes alone.
  sampleSpec_ = sampleSpec;
  if (openStatus_ != WaveIn::kOk) return openStatus_;
  // A device is held by one recording at a time, as a card is.
  if (Sink() != nullptr) return WaveIn::kAllocated;
  ++opens_;
  started_ = std::make_shared<bool>(false);
  sink_ = sink;
  stream = std::make_unique<Stream>(started_, std::move(sink));
  return WaveIn::kOk;
}

std::shared_ptr<CaptureSink> FakeCaptureBackend::Sink() const { return sink_.lock(); }

bool FakeCaptureBackend::Started() const { return started_ != nullptr && *started_; }

} // namespace corbelle::platform
