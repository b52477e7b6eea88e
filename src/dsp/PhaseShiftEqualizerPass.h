#pragma once

#include "dsp/ChainEffect.h"
#include "dsp/Equalizer.h"
#include "dsp/PhaseShifter.h"
#include "dsp/StridedBlock.h"

#include <cstddef>

namespace corbelle {

// The phase shifter and the equalizer's bands over a block in one loop, for a chain that has
// both on. It must give, sample for sample and in the state it leaves, exactly what the plain
// order gives:
//
//   shifter.Process(block); // the phase shift over the whole block,
//   bands.Process(block);   // then band after band over the whole block,
//
// each channel through both with its own state. tests/dsp/ReferenceChain is that order written
// out, and the chain's tests hold this pass to it bit for bit.
//
// Why one loop: each phase-shifted sample waits on the one before through four all-pass stages,
// which leaves the processor mostly idle; the bands, fed each shifted sample (in stereo, each
// frame) as it comes, fill that time, so the two together cost well under what they cost one after
// the other (docs/decisions/0006 has the figures). The price is that nothing can act between the
// two without going through this loop: docs/adding-an-effect.md says how to add an effect there.
class PhaseShiftEqualizerPass {
public:
  // Both set up for the same format.
  PhaseShiftEqualizerPass(PhaseShifter& shifter, Equalizer& bands)
      : shifter_(shifter), bands_(bands) {}

  template <class Sample> void Process(const ChainBlockOf<Sample>& block);

private:
  // 1 and 3 to 8 channels: pairs of channels (see ChannelPairs), then each channel left on its own.
  template <class Sample> void ProcessChannels(const ChainBlockOf<Sample>& block);
  template <class Sample> void ProcessStereo(const ChainBlockOf<Sample>& block);
  // The frames of two neighbouring channels, first and first + 1, in place.
  template <class Sample>
  CORBELLE_DSP_INLINE void ProcessPair(StridedBlockOf<Sample> frames, std::size_t first);

  PhaseShifter& shifter_;
  Equalizer& bands_;
};

} // namespace corbelle
