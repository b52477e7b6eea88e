#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// The block in which an effect is switched on or off while the sound goes on: the output fades
// from what it was to what it becomes over the block (BlockRamp), so that a box ticked while
// recording steps nothing. Switched on, the effect is cleared first and fed the block rising
// from silence while the block as it came falls away, so that it starts from silence and what it
// keeps (an echo's line, a filter's memory) rises with it: the echo comes back a delay later as
// softly as it went in. Switched off, the effect still runs over the block and its output falls
// to the block as it came. The block as it came is kept in a buffer the fade owns (of floats,
// which hold a 16-bit sample exactly); Reserve makes it as long as the blocks that come, so that
// the block itself allocates nothing.
class SwitchFade {
public:
  void Reserve(std::size_t samples);

  // Runs process (which takes the ChainBlock) over the block, the effect fading in or out.
  template <class Sample, class Process>
  void Run(const ChainBlockOf<Sample>& block, std::size_t channels, bool on, Process&& process) {
    Keep<Sample>(block.samples);
    if (on) Rise(block, channels);
    process(block);
    Mix(block, channels, on);
  }

private:
  template <class Sample> void Keep(std::span<const Sample> samples);
  // Each sample times its place on the ramp.
  template <class Sample> static void Rise(const ChainBlockOf<Sample>& block, std::size_t channels);
  // Switched on, the kept block falling away is added to the effect's output; switched off, the
  // output falls to the kept block.
  template <class Sample>
  void Mix(const ChainBlockOf<Sample>& block, std::size_t channels, bool on) const;

  std::vector<float> kept_;
};

} // namespace corbelle
