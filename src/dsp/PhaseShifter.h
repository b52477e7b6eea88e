#pragma once

#include "dsp/ChainEffect.h"
#include "dsp/PhaseShiftKernel.h"
#include "dsp/StereoPhaseShiftKernel.h"
#include "dsp/StridedBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// The phase shifter: four first-order all-pass stages whose coefficient follows a geometric sweep
// between wmin = f pi / samplerate and wmax = wmin x 2^range, turning at the ends, with the last
// stage's output fed back into the first and mixed with the direct signal. Each channel has its
// own stages and its own copy of the sweep, which moves one step per frame, so all channels sweep
// together at the speed the rate gives.
//
// Init restarts the sweep at wmin going up and keeps the stages' memory, except at a frequency of
// 0, where the stages start from rest. A frequency below 0 (or not a number) acts as 0. Change
// keeps the sweep where it is and going the way it goes (a sweep held at 0 Hz goes on from the
// new wmin, one outside the new range from its nearer end) and keeps the stages,
// or starts them from rest at 0 Hz: over the next block the output fades from the shifter as it
// was to the shifter as it is now, both running from the same past, so that no setting steps the
// sound. Stages
// driven out of the finite range (feedback beyond +-1, a sweep pushed past the float range) would
// stay at infinity or NaN for good, as nothing else clears them: a block that leaves them so is the
// last one they spoil, as every channel starts again from rest.
class PhaseShifter {
public:
  static constexpr std::size_t kMaxChannels = ChainFormat::kMaxChannels;

  struct Settings {
    float wet = 1, dry = 1, feedback = 0.5f;
    float sweepRate = 1, sweepRange = 4, frequency = 100;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Change(const ChainFormat& format, const Settings& settings);
  template <class Sample> void Process(const ChainBlockOf<Sample>& block);
  void Reset();

  // True from a change until the block that fades to it.
  bool Changing() const { return changing_; }

private:
  // What the kernel runs on for a format and settings; at0Hz when the stages start from rest.
  struct Design {
    PhaseShiftKernel::Settings kernel;
    bool at0Hz = false;
  };
  static Design DesignFor(const ChainFormat& format, const Settings& settings);
  // Where a channel of the changed shifter starts from: its present state, set on its way.
  PhaseShiftKernel::State Continued(const PhaseShiftKernel::State& state) const;
  template <class Sample> void ProcessChange(const ChainBlockOf<Sample>& block);

  // The one loop besides Process that runs the shifter, beside the bands.
  friend class PhaseShiftEqualizerPass;

  std::size_t Channels() const { return channels_; }
  // For a loop that runs the shifter: a channel's kernel at its current state, and the state a
  // kernel reached, to keep; then, once every channel is kept, the check that restarts stages
  // that ran away.
  PhaseShiftKernel Kernel(std::size_t channel) const;
  void Keep(std::size_t channel, const PhaseShiftKernel& kernel);
  // The same for two neighbouring channels at once, first and first + 1.
  StereoPhaseShiftKernel StereoKernel(std::size_t first) const;
  void Keep(std::size_t first, const StereoPhaseShiftKernel& kernel);
  // One sample of a channel.
  template <class Sample> Sample Next(std::size_t channel, Sample s);
  void RestartIfNotFinite();

  template <class Sample> void ProcessStereo(const ChainBlockOf<Sample>& block);
  // The frames of two neighbouring channels (see ChannelPairs), in place.
  template <class Sample>
  CORBELLE_DSP_INLINE void ProcessPair(StridedBlockOf<Sample> frames, std::size_t first);

  PhaseShiftKernel::Settings settings_;
  bool at0Hz_ = false; // of the settings in force
  Design next_;        // the one set last, faded to in the next block
  bool changing_ = false;
  bool designed_ = false;
  std::array<PhaseShiftKernel::State, kMaxChannels> states_;
  std::size_t channels_ = 1;
};

} // namespace corbelle
