#pragma once

#include "dsp/SampleArithmetic.h"

#include <cstdint>
#include <type_traits>

namespace corbelle {

// The phase shifter's work on one sample after another: four first-order all-pass stages whose
// coefficient follows a geometric sweep, with the last stage's output fed back into the first.
// The state is copied in for a block and handed back at its end, so that a loop keeps it in
// registers. Each sample waits on the one before through the whole chain, which leaves the
// processor mostly idle: a loop that runs it does best with other work beside it.
class PhaseShiftKernel {
public:
  struct State {
    double x[4] = {}, y[4] = {}; // previous input and output of each stage, float values
    float w = 0, step = 0;       // the sweep's current value and step
  };
  struct Settings {
    float feedback = 0, wet = 0, dry = 0;
    float wmin = 0, wmax = 0, factor = 0; // the sweep's bounds and its factor per sample
  };

  PhaseShiftKernel(const State& state, const Settings& settings);

  // The sweep's step on its way down: 1 / factor, kept as a float.
  static float DownStep(float factor) {
    return static_cast<float>(1.0 / static_cast<double>(factor));
  }

  State Finish() const;

  // One sample of a block of either type.
  template <class Sample> CORBELLE_DSP_INLINE Sample Next(Sample s) {
    const double x = dsp::Unit(s);
    const double w = w_;
    const double c = (1 - w) / (1 + w);
    const double u = x + feedback_ * y4_;
    // Only the first stage's input is not yet a float; the others take a stage's output.
    const double in2 = Stage(c, dsp::StoredAsFloat(u), u, x1_, y1_);
    const double in3 = Stage(c, in2, in2, x2_, y2_);
    const double in4 = Stage(c, in3, in3, x3_, y3_);
    Stage(c, in4, in4, x4_, y4_);
    const double mixed = wet_ * y4_ + dry_ * x;
    w_ = static_cast<float>(w * static_cast<double>(step_));
    step_ = w_ > wmax_ ? down_ : w_ < wmin_ ? up_ : step_;
    return Output<Sample>(mixed);
  }

  // The mix of the shifted and the direct signal (about +-1) as a sample: a 16-bit sample is the
  // mix times 32767 kept as a float, then limited and rounded.
  template <class Sample> CORBELLE_DSP_INLINE static Sample Output(double mixed) {
    if constexpr (std::is_same_v<Sample, float>)
      return dsp::KeptFloat(mixed);
    else
      return dsp::ClipSample(dsp::StoredAsFloat(mixed * 32767));
  }

private:
  // in as a float is what the stage remembers of it.
  CORBELLE_DSP_INLINE static double Stage(double c, double inAsFloat, double in, double& x,
                                          double& y) {
    const double out = dsp::StoredAsFloat(c * (in + y) - x);
    x = inAsFloat;
    y = out;
    return out;
  }

  double x1_, y1_, x2_, y2_, x3_, y3_, x4_, y4_;
  double feedback_, wet_, dry_;
  float wmin_, wmax_, up_, down_;
  float w_, step_;
};

} // namespace corbelle
