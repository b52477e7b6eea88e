/*
 * Crossfades a block in place between its samples as they came and an effect's output. Run, in the
 * header, calls Keep first because Rise and the effect overwrite the block; kept_ then carries the
 * original samples to Mix, which comes last.
 */
#include "dsp/SwitchFade.h"

#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"

#include <algorithm>

namespace corbelle {

void SwitchFade::Reserve(std::size_t samples) {
  // The buffer only grows, so it can be longer than the block; Mix reads just the block's length.
  if (kept_.size() < samples) kept_.resize(samples);
}

template <class Sample> void SwitchFade::Keep(std::span<const Sample> samples) {
  Reserve(samples.size()); // a block longer than any before it: only then does the fade allocate
  std::copy(samples.begin(), samples.end(), kept_.begin());
}

template <class Sample>
void SwitchFade::Rise(const ChainBlockOf<Sample>& block, std::size_t channels) {
  const BlockRamp ramp(block, channels);
  const std::span<Sample> samples = block.samples;
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = dsp::Kept<Sample>(samples[i] * ramp.At(i));
}

template <class Sample>
void SwitchFade::Mix(const ChainBlockOf<Sample>& block, std::size_t channels, bool on) const {
  const BlockRamp ramp(block, channels);
  const std::span<Sample> samples = block.samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = ramp.At(i);
    const double s = samples[i], kept = kept_[i];
    // With t = 0.25 and kept = 1000, switching on fed the effect 250 and adds back 750, so an
    // effect that passes its input through gives 1000.
    samples[i] = dsp::Kept<Sample>(on ? s + (1 - t) * kept : BlockRamp::Between(s, kept, t));
  }
}

template void SwitchFade::Keep(std::span<const std::int16_t>);
template void SwitchFade::Keep(std::span<const float>);
template void SwitchFade::Rise(const ChainBlock&, std::size_t);
template void SwitchFade::Rise(const FloatChainBlock&, std::size_t);
template void SwitchFade::Mix(const ChainBlock&, std::size_t, bool) const;
template void SwitchFade::Mix(const FloatChainBlock&, std::size_t, bool) const;

} // namespace corbelle
