/*
 * Owns one libspeexdsp state from constructor to destructor; SetRatio changes its ratio between
 * calls of Process.
 */
#pragma once

#include "platform/codecs/resampler/Resampler.h"

#include <cstdint>

// Declared here so that includers need no Speex header.
struct SpeexResamplerState_;

namespace corbelle::platform {

// libspeexdsp's resampler, its ratio set as a fraction (docs/decisions/0013).
class SpeexResampler final : public Resampler {
public:
  SpeexResampler(int channels, int rate);
  ~SpeexResampler() override;
  // A copy would destroy the same state twice.
  SpeexResampler(const SpeexResampler&) = delete;
  SpeexResampler& operator=(const SpeexResampler&) = delete;

  static std::unique_ptr<Resampler> Make(int channels, int rate);

  double SetRatio(double inputPerOutput) override;
  ResampledFrames Process(std::span<const float> input, std::span<float> output) override;

private:
  SpeexResamplerState_* state_;
  std::uint32_t channels_;
  std::uint32_t rate_;
  // The last numerator the library accepted; SetRatio reports the ratio from it, even when a
  // change is refused.
  std::uint32_t numerator_;
};

} // namespace corbelle::platform
