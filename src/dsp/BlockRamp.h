#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>

namespace corbelle {

// How far a parameter change has come at each sample of the block after it. A setter called
// while recording does not take effect at once, which would step the signal: its effect goes
// from the old value to the new one over the next block, frame by frame, so that the block's
// last frame has the new value whole. Frame k of the F frames the block touches stands at
// (k + 1) / F; a frame begun in the previous block counts as the block's first. Every channel of a
// frame stands at the same place.
class BlockRamp {
public:
  template <class Sample>
  BlockRamp(const ChainBlockOf<Sample>& block, std::size_t channels)
      : first_(static_cast<std::size_t>(block.firstChannel) % channels), channels_(channels),
        frames_(static_cast<double>((first_ + block.samples.size() + channels - 1) / channels)) {}

  // The place of sample i of the block, above 0 and at most 1.
  double At(std::size_t i) const {
    return static_cast<double>((first_ + i) / channels_ + 1) / frames_;
  }
  // The place of sample j of one channel, as StridedBlock::Channel numbers them.
  double At(std::size_t channel, std::size_t j) const {
    return At((channel + channels_ - first_) % channels_ + j * channels_);
  }

  // The value a place t of the way from `from` to `to`, worked out in double; exactly `to` at
  // t = 1, and exactly the value itself where both are one.
  static double Between(double from, double to, double t) { return from + (to - from) * t; }

private:
  std::size_t first_, channels_;
  double frames_;
};

} // namespace corbelle
