#pragma once

#include "platform/audio/wavein/CaptureBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// A scripted backend: the devices a test names, one stream open at a time, and the sink of the
// open stream, through which the test delivers, loses and fails as a device would.
class FakeCaptureBackend final : public CaptureBackend {
public:
  explicit FakeCaptureBackend(std::vector<std::string> devices, bool server = false)
      : devices_(std::move(devices)), server_(server) {}

  std::string Name() const override { return "fake"; }
  bool IsServer() const override { return server_; }
  bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) override;
  WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                    std::shared_ptr<CaptureSink> sink,
                    std::unique_ptr<CaptureStream>& stream) override;

  // What the scans find from now on (a device's name is its identity).
  void SetDevices(std::vector<std::string> devices) { devices_ = std::move(devices); }
  // A scan that answers "no server" with this reason.
  void RefuseScans(std::optional<std::string> reason) { refusal_ = std::move(reason); }
  void FailOpens(WaveInStatus status) { openStatus_ = status; }
  void SetChannels(std::uint16_t channels) { channels_ = channels; }

  // The open stream's sink; null when none is open.
  std::shared_ptr<CaptureSink> Sink() const;
  bool Started() const;
  const SampleSpec& OpenedSpec() const { return sampleSpec_; }
  int Opens() const { return opens_; }
  int Scans() const { return scans_; }

private:
  class Stream;

  std::vector<std::string> devices_;
  bool server_;
  std::uint16_t channels_ = 2;
  std::optional<std::string> refusal_;
  WaveInStatus openStatus_ = WaveIn::kOk;
  SampleSpec sampleSpec_;
  int opens_ = 0;
  int scans_ = 0;
  std::shared_ptr<bool> started_; // shared with the open stream; null when none is open
  std::weak_ptr<CaptureSink> sink_;
};

} // namespace corbelle::platform
