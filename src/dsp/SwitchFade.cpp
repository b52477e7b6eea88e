#include "dsp/SwitchFade.h"

#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"

#include <algorithm>

namespace corbelle {

void SwitchFade::Reserve(std::size_t samples) {
  if (kept_.size() < samples) kept_.resize(samples);
}

void SwitchFade::Keep(std::span<const std::int16_t> samples) {
  Reserve(samples.size()); // a block longer than any before it: only then does the fade allocate
  std::copy(samples.begin(), samples.end(), kept_.begin());
}

void SwitchFade::Rise(const ChainBlock& block, std::size_t channels) {
  const BlockRamp ramp(block, channels);
  const std::span<std::int16_t> samples = block.samples;
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = dsp::ClipSample(samples[i] * ramp.At(i));
}

void SwitchFade::Mix(const ChainBlock& block, std::size_t channels, bool on) const {
  const BlockRamp ramp(block, channels);
  const std::span<std::int16_t> samples = block.samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = ramp.At(i);
    samples[i] = dsp::ClipSample(on ? samples[i] + (1 - t) * kept_[i]
                                    : BlockRamp::Between(samples[i], kept_[i], t));
  }
}

} // namespace corbelle
