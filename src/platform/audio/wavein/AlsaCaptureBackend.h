#pragma once

#include "platform/audio/wavein/CaptureBackend.h"

namespace corbelle::platform {

// ALSA's capture devices: the system's default (which a sound server's device stands for where
// one runs), then one entry per hardware card that can capture, by product name. Plugins such as
// rate converters or channel mixers are never listed.
class AlsaCaptureBackend final : public CaptureBackend {
public:
  std::string Name() const override { return "ALSA"; }
  bool IsServer() const override { return false; }
  bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) override;
  WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                    std::shared_ptr<CaptureSink> sink,
                    std::unique_ptr<CaptureStream>& stream) override;

private:
  static void AddCards(std::vector<CaptureDevice>& devices);
};

} // namespace corbelle::platform
