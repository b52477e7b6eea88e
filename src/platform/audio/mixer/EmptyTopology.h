#pragma once

#include "platform/audio/mixer/MixerTopology.h"

namespace corbelle::platform {

// The mixer of a device that has none: a playback and a wave-in destination without sources.
class EmptyTopology final : public MixerTopology {
public:
  explicit EmptyTopology(std::string productName) : productName_(std::move(productName)) {}

  std::string ProductName() const override { return productName_; }
  MixerStatus Read(std::vector<Destination>& destinations) override {
    destinations = {{{Mixer::kDstSpeakers, 2, "Playback", {}}, {}},
                    {{Mixer::kDstWaveIn, 2, "Recording", {}}, {}}};
    return Mixer::kOk;
  }
  MixerStatus GetValues(std::uint32_t, std::span<std::uint32_t>) override {
    return Mixer::kInvalidControl;
  }
  MixerStatus SetValues(std::uint32_t, std::span<const std::uint32_t>) override {
    return Mixer::kInvalidControl;
  }

private:
  std::string productName_;
};

} // namespace corbelle::platform
