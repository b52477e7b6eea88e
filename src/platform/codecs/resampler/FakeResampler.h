#pragma once

#include "platform/codecs/resampler/Resampler.h"

#include <vector>

namespace corbelle::platform {

// Copies its input as it is, whatever the ratio, and writes down every ratio it is given: for
// tests of what drives a converter rather than of the converted sound.
class FakeResampler final : public Resampler {
public:
  FakeResampler(int channels, std::vector<double>& ratios)
      : channels_(static_cast<std::size_t>(channels)), ratios_(ratios) {}

  // A maker whose converters all write their ratios into `ratios`.
  static ResamplerMaker Maker(std::vector<double>& ratios);

  double SetRatio(double inputPerOutput) override {
    ratios_.push_back(inputPerOutput);
    return inputPerOutput;
  }
  ResampledFrames Process(std::span<const float> input, std::span<float> output) override;

private:
  std::size_t channels_;
  std::vector<double>& ratios_;
};

} // namespace corbelle::platform
