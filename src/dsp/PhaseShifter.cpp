#include "dsp/PhaseShifter.h"

#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/StereoParts.h"
#include "dsp/StridedBlock.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace corbelle {

namespace {

constexpr double kPi = 3.1415927f; // pi as the float the design has always used

bool Finite(const PhaseShiftKernel::State& s) {
  bool finite = std::isfinite(s.w) && std::isfinite(s.step);
  for (std::size_t k = 0; k < 4; ++k)
    finite = finite && std::isfinite(s.x[k]) && std::isfinite(s.y[k]);
  return finite;
}

} // namespace

PhaseShifter::Design PhaseShifter::DesignFor(const ChainFormat& format, const Settings& settings) {
  // Below 0 Hz the all-pass coefficient passes 1 and the stages grow without bound; 0 Hz (and a
  // frequency that is not a number) holds the sweep still at its bottom instead.
  const double f = settings.frequency > 0 ? settings.frequency : 0.0;
  const double sr = format.samplerate;
  const double p = std::pow(2.0, static_cast<double>(settings.sweepRange));
  Design design;
  PhaseShiftKernel::Settings& kernel = design.kernel;
  kernel.feedback = settings.feedback;
  kernel.wet = settings.wet;
  kernel.dry = settings.dry;
  kernel.wmin = static_cast<float>(f * kPi / sr);
  kernel.wmax = static_cast<float>(f * kPi * p / sr);
  kernel.factor = static_cast<float>(std::pow(p, 2 * static_cast<double>(settings.sweepRate) / sr));
  // At 0 Hz the all-pass coefficient is exactly 1, where a stage passes its input on but keeps
  // for good whatever difference its remembered input and output had; the feedback would turn
  // that into a lasting offset, so that silence would no longer come out silent. Stages that
  // start from rest have no difference to keep.
  design.at0Hz = f == 0;
  return design;
}

void PhaseShifter::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  channels_ = format.StateChannels();
  next_ = DesignFor(format, settings);
  settings_ = next_.kernel;
  at0Hz_ = next_.at0Hz;
  changing_ = false;
  designed_ = true;
  for (auto& state : states_) {
    state.step = settings_.factor;
    state.w = settings_.wmin;
    if (next_.at0Hz) {
      std::fill(std::begin(state.x), std::end(state.x), 0.0);
      std::fill(std::begin(state.y), std::end(state.y), 0.0);
    }
  }
}

void PhaseShifter::Change(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  if (!designed_) {
    Init(format, settings);
    return;
  }
  next_ = DesignFor(format, settings);
  // The settings in force again (a slider reports a position more than once) change nothing.
  const PhaseShiftKernel::Settings& k = next_.kernel;
  changing_ = k.feedback != settings_.feedback || k.wet != settings_.wet ||
              k.dry != settings_.dry || k.wmin != settings_.wmin || k.wmax != settings_.wmax ||
              k.factor != settings_.factor || next_.at0Hz != at0Hz_;
}

PhaseShiftKernel::State PhaseShifter::Continued(const PhaseShiftKernel::State& state) const {
  const PhaseShiftKernel::Settings& next = next_.kernel;
  PhaseShiftKernel::State continued = state;
  if (next_.at0Hz) continued = PhaseShiftKernel::State{}; // from rest
  // At 0 Hz, and from 0 Hz where it stood still, the sweep has nowhere to go on from: it starts
  // at the bottom, going up.
  if (next_.at0Hz || !(state.w > 0)) {
    continued.w = next.wmin;
    continued.step = next.factor;
    return continued;
  }
  const bool down = state.step != settings_.factor;
  continued.step = down ? PhaseShiftKernel::DownStep(next.factor) : next.factor;
  // A sweep beyond the new range would take its time to come back, seconds after an absurd
  // frequency: it goes on from the range's nearer end instead.
  continued.w = continued.w > next.wmax ? next.wmax : continued.w;
  continued.w = continued.w < next.wmin ? next.wmin : continued.w;
  return continued;
}

void PhaseShifter::Reset() {
  for (auto& state : states_) {
    state = PhaseShiftKernel::State{};
    state.w = settings_.wmin;
    state.step = settings_.factor;
  }
}

PhaseShiftKernel PhaseShifter::Kernel(std::size_t channel) const {
  return PhaseShiftKernel(states_[channel], settings_);
}

void PhaseShifter::Keep(std::size_t channel, const PhaseShiftKernel& kernel) {
  states_[channel] = kernel.Finish();
}

StereoPhaseShiftKernel PhaseShifter::StereoKernel(std::size_t first) const {
  return StereoPhaseShiftKernel(states_[first], states_[first + 1], settings_);
}

void PhaseShifter::Keep(std::size_t first, const StereoPhaseShiftKernel& kernel) {
  kernel.Finish(states_[first], states_[first + 1]);
}

template <class Sample> Sample PhaseShifter::Next(std::size_t channel, Sample s) {
  PhaseShiftKernel kernel = Kernel(channel);
  s = kernel.Next(s);
  Keep(channel, kernel);
  return s;
}

void PhaseShifter::RestartIfNotFinite() {
  for (const auto& state : states_)
    if (!Finite(state)) {
      Reset();
      return;
    }
}

template <class Sample>
CORBELLE_DSP_INLINE inline void PhaseShifter::ProcessPair(StridedBlockOf<Sample> frames,
                                                          std::size_t first) {
  StereoPhaseShiftKernel kernel = StereoKernel(first); // a local of its version, kept in registers
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Sample* frame = &frames[i];
    const dsp::Doubles2 out = kernel.Next(frame);
    frame[0] = static_cast<Sample>(out[0]);
    frame[1] = static_cast<Sample>(out[1]);
  }
  Keep(first, kernel);
}

template <class Sample> void PhaseShifter::Process(const ChainBlockOf<Sample>& block) {
  if (changing_) {
    ProcessChange(block);
    settings_ = next_.kernel;
    at0Hz_ = next_.at0Hz;
    changing_ = false;
    RestartIfNotFinite();
    return;
  }
  if (channels_ == 2) {
    ProcessStereo(block);
    return;
  }
  const std::size_t pairs = ChannelPairs(block, channels_);
  for (std::size_t first = 0; first < 2 * pairs; first += 2)
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      ProcessPair(StridedBlockOf<Sample>(block.samples, first, channels_), first);
    });
  for (std::size_t c = 2 * pairs; c < channels_; ++c) {
    const auto samples = StridedBlockOf<Sample>::Channel(block, c, channels_);
    PhaseShiftKernel kernel = Kernel(c);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = kernel.Next(samples[i]);
    Keep(c, kernel);
  }
  RestartIfNotFinite();
}

// Both channels in the lanes of one kernel: their recursions overlap.
template <class Sample> void PhaseShifter::ProcessStereo(const ChainBlockOf<Sample>& block) {
  const auto lone = [this](std::size_t channel, Sample s) { return Next(channel, s); };
  const auto whole = [this](std::span<Sample> frames) CORBELLE_DSP_INLINE {
    ProcessPair(StridedBlockOf<Sample>(frames, 0, 2), 0);
  };
  StereoParts(block).Run(lone, whole);
  RestartIfNotFinite();
}

// Each channel through the shifter as it was and as it is now, both from the channel's present
// state, the output fading from the one to the other; the new one's state is kept.
template <class Sample> void PhaseShifter::ProcessChange(const ChainBlockOf<Sample>& block) {
  const BlockRamp ramp(block, channels_);
  for (std::size_t c = 0; c < channels_; ++c) {
    const auto samples = StridedBlockOf<Sample>::Channel(block, c, channels_);
    PhaseShiftKernel before = Kernel(c);
    PhaseShiftKernel after(Continued(states_[c]), next_.kernel);
    for (std::size_t j = 0; j < samples.size(); ++j) {
      const double was = before.Next(samples[j]);
      const double is = after.Next(samples[j]);
      samples[j] = dsp::Kept<Sample>(BlockRamp::Between(was, is, ramp.At(c, j)));
    }
    Keep(c, after);
  }
}

template void PhaseShifter::Process(const ChainBlock&);
template void PhaseShifter::Process(const FloatChainBlock&);
template std::int16_t PhaseShifter::Next(std::size_t, std::int16_t);
template float PhaseShifter::Next(std::size_t, float);

} // namespace corbelle
