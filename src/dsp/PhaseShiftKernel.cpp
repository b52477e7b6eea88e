/*
 * Unpacks a channel's state arrays into separate scalar members and packs them again; what Next
 * did reaches the channel only if the caller stores Finish's result.
 */
#include "dsp/PhaseShiftKernel.h"

namespace corbelle {

// The division for the downward step is done once here, not per sample.
PhaseShiftKernel::PhaseShiftKernel(const State& state, const Settings& settings)
    : x1_(state.x[0]), y1_(state.y[0]), x2_(state.x[1]), y2_(state.y[1]), x3_(state.x[2]),
      y3_(state.y[2]), x4_(state.x[3]), y4_(state.y[3]), feedback_(settings.feedback),
      wet_(settings.wet), dry_(settings.dry), wmin_(settings.wmin), wmax_(settings.wmax),
      up_(settings.factor), down_(DownStep(settings.factor)), w_(state.w), step_(state.step) {}

PhaseShiftKernel::State PhaseShiftKernel::Finish() const {
  State s;
  s.x[0] = x1_, s.y[0] = y1_, s.x[1] = x2_, s.y[1] = y2_;
  s.x[2] = x3_, s.y[2] = y3_, s.x[3] = x4_, s.y[3] = y4_;
  s.w = w_;
  s.step = step_;
  return s;
}

} // namespace corbelle
