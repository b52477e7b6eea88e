#include "platform/codecs/resampler/FakeResampler.h"

#include <algorithm>

namespace corbelle::platform {

ResamplerMaker FakeResampler::Maker(std::vector<double>& ratios) {
  // Holds the list by reference, so it must outlive the maker and its converters.
  return [&ratios](int channels, int /*rate*/) -> std::unique_ptr<Resampler> {
    return std::make_unique<FakeResampler>(channels, ratios);
  };
}

ResampledFrames FakeResampler::Process(std::span<const float> input, std::span<float> output) {
  // The smaller span decides, in whole frames: 10 values in, room for 7, two channels give 3
  // frames.
  const std::size_t frames = std::min(input.size(), output.size()) / channels_;
  std::copy_n(input.begin(), frames * channels_, output.begin());
  return {frames, frames};
}

} // namespace corbelle::platform
