#pragma once

#include "dsp/ChainEffect.h"
#include "dsp/PhaseShiftKernel.h"

#include <cstdint>
#include <span>

namespace corbelle {

// The phase shifter: four first-order all-pass stages whose coefficient follows a geometric sweep
// between wmin = f pi / samplerate and wmax = wmin x 2^range, turning at the ends, with the last
// stage's output fed back into the first and mixed with the direct signal.
//
// Init restarts the sweep at wmin going up and keeps the stages' memory. A frequency below 0
// (or not a number) acts as 0. Stages driven out of the finite range (feedback beyond +-1, a
// sweep pushed past the float range) would stay at infinity or NaN for good, as nothing else
// clears them: a block that leaves them so is the last one they spoil, as they start again from
// rest.
class PhaseShifter {
public:
  struct Settings {
    float wet = 1, dry = 1, feedback = 0.5f;
    float sweepRate = 1, sweepRange = 4, frequency = 100;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Process(std::span<std::int16_t> block);
  void Reset();

  // For a loop that runs the shifter beside other work: the kernel at the current state, and
  // the state a kernel reached, to keep.
  PhaseShiftKernel Kernel() const;
  void Keep(const PhaseShiftKernel& kernel);

private:
  PhaseShiftKernel::Settings settings_;
  PhaseShiftKernel::State state_;
};

} // namespace corbelle
