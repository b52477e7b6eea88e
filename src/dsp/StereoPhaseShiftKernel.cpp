/*
 * Packs two channels' states into vector lanes, left in lane 0 and right in lane 1, and unpacks
 * them once the frames have run.
 */
#include "dsp/StereoPhaseShiftKernel.h"

namespace corbelle {

namespace {

dsp::Doubles2 Both(double v) { return dsp::Doubles2{v, v}; }

} // namespace

StereoPhaseShiftKernel::StereoPhaseShiftKernel(const State& left, const State& right,
                                               const Settings& settings)
    : feedback_(Both(settings.feedback)), wet_(Both(settings.wet)), dry_(Both(settings.dry)),
      wmin_(Both(settings.wmin)), wmax_(Both(settings.wmax)), up_(Both(settings.factor)),
      down_(Both(PhaseShiftKernel::DownStep(settings.factor))), w_{left.w, right.w},
      step_{left.step, right.step} {
  // Indexed by stage, then lane: the transpose of State's per-channel arrays.
  for (int k = 0; k < 4; ++k) {
    x_[k] = dsp::Doubles2{left.x[k], right.x[k]};
    y_[k] = dsp::Doubles2{left.y[k], right.y[k]};
  }
}

void StereoPhaseShiftKernel::Finish(State& left, State& right) const {
  for (int k = 0; k < 4; ++k) {
    left.x[k] = x_[k][0], right.x[k] = x_[k][1];
    left.y[k] = y_[k][0], right.y[k] = y_[k][1];
  }
  // Narrowing loses nothing: Next rounds w_ to float, and step_ is the loaded step, up_ or down_,
  // all float values.
  left.w = static_cast<float>(w_[0]), right.w = static_cast<float>(w_[1]);
  left.step = static_cast<float>(step_[0]), right.step = static_cast<float>(step_[1]);
}

} // namespace corbelle
