#pragma once

#include "dsp/PhaseShiftKernel.h"
#include "dsp/SampleArithmetic.h"

#include <cstdint>
#include <type_traits>

namespace corbelle {

// The phase shifter's work on the frames of a stereo stream: PhaseShiftKernel's arithmetic for
// both channels at once, each channel in one lane of a two-lane vector with its own stages and
// its own copy of the sweep. The two channels' recursions are independent, so one frame costs
// about what one sample costs alone.
class StereoPhaseShiftKernel {
public:
  using State = PhaseShiftKernel::State;
  using Settings = PhaseShiftKernel::Settings;

  StereoPhaseShiftKernel(const State& left, const State& right, const Settings& settings);

  void Finish(State& left, State& right) const;

  // One frame, channels in lanes; returns the outputs as samples (PhaseShiftKernel::Output), the
  // 16-bit ones as whole numbers.
  template <class Sample> CORBELLE_DSP_INLINE dsp::Doubles2 Next(const Sample* frame) {
    using dsp::Doubles2;
    const Doubles2 s{static_cast<double>(frame[0]), static_cast<double>(frame[1])};
    Doubles2 x = s;
    if constexpr (!std::is_same_v<Sample, float>) dsp::SampleToUnit(s, x);
    const Doubles2 w = w_;
    const Doubles2 c = (1 - w) / (1 + w);
    const Doubles2 u = x + feedback_ * y_[3];
    Stage(c, Stage(c, Stage(c, Stage(c, u, 0), 1), 2), 3);
    const Doubles2 mixed = wet_ * y_[3] + dry_ * x;
    dsp::StoredAsFloat(w * step_, w_);
    step_ = w_ > wmax_ ? down_ : w_ < wmin_ ? up_ : step_;
    Doubles2 r;
    if constexpr (std::is_same_v<Sample, float>) {
      dsp::KeptFloats(mixed, r);
    } else {
      Doubles2 out;
      dsp::StoredAsFloat(mixed * 32767, out);
      dsp::ClipSamples(out, r);
    }
    return r;
  }

private:
  CORBELLE_DSP_INLINE dsp::Doubles2 Stage(const dsp::Doubles2& c, const dsp::Doubles2& in, int k) {
    dsp::Doubles2 out;
    dsp::StoredAsFloat(c * (in + y_[k]) - x_[k], out);
    // Only the first stage's input is not yet a float; the others take a stage's output.
    if (k == 0)
      dsp::StoredAsFloat(in, x_[k]);
    else
      x_[k] = in;
    y_[k] = out;
    return out;
  }

  dsp::Doubles2 x_[4], y_[4]; // per stage, previous input and output, float values
  dsp::Doubles2 feedback_, wet_, dry_;
  dsp::Doubles2 wmin_, wmax_, up_, down_; // float values
  dsp::Doubles2 w_, step_;                // float values
};

} // namespace corbelle
