#pragma once

#include "platform/audio/wavein/CaptureBackend.h"
#include "platform/audio/wavein/ChannelMapCache.h"
#include "platform/audio/wavein/PulseCaptureStream.h"
#include "platform/audio/wavein/ServerSource.h"

#include <memory>

namespace corbelle::platform {

// Capture from a PulseAudio server (or PipeWire's server that speaks its protocol) through
// libpulse. The server is one device, named after it, which records the source chosen in the
// mixer (the server's default when none is) without changing the server's default. A stream of
// as many channels as the source has is opened with the source's own positions, so the server
// hands each channel as it is instead of remixing them.
class PulseCaptureBackend final : public CaptureBackend {
public:
  explicit PulseCaptureBackend(std::shared_ptr<ServerSource> source,
                               PulseCaptureOptions options = {});

  std::string Name() const override { return "PulseAudio"; }
  bool IsServer() const override { return true; }
  bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) override;
  // The chosen source's channel positions, as the server names them ("Front Left").
  std::vector<std::string> ChannelNames(const CaptureDevice& device) override;
  WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                    std::shared_ptr<CaptureSink> sink,
                    std::unique_ptr<CaptureStream>& stream) override;

private:
  std::shared_ptr<ServerSource> source_;
  PulseCaptureOptions options_;
  ChannelMapCache channelMaps_;
};

} // namespace corbelle::platform
