#pragma once

#include "dsp/ChainEffect.h"
#include "dsp/VectorVersions.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// A stereo block in three parts: a first sample that ends a frame begun in the previous block
// (channel 1), the whole frames, and a last sample that begins a frame (channel 0). Blocks as
// captured are whole frames only; the lone samples come from a stream cut inside a frame.
template <class Sample> class StereoParts {
public:
  explicit StereoParts(const ChainBlockOf<Sample>& block) {
    const std::size_t headSize = block.firstChannel % 2 == 1 && !block.samples.empty() ? 1 : 0;
    head_ = block.samples.first(headSize);
    const std::span<Sample> rest = block.samples.subspan(headSize);
    frames_ = rest.first(rest.size() / 2 * 2);
    tail_ = rest.subspan(frames_.size());
  }

  // Runs a stereo effect over the block in place, in stream order: sample(channel, s) returns a
  // lone sample processed, and frames(span) processes the whole frames in place. frames is
  // compiled into each vector version (VectorVersions.h), so it and all it calls must be
  // always-inline; the lone samples are too few to be worth a version.
  template <class Lone, class Frames> void Run(Lone&& sample, Frames&& frames) const {
    for (auto& s : head_)
      s = sample(std::size_t{1}, s);
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE { frames(frames_); });
    for (auto& s : tail_)
      s = sample(std::size_t{0}, s);
  }

private:
  std::span<Sample> head_, frames_, tail_;
};

} // namespace corbelle
