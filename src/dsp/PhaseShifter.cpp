#include "dsp/PhaseShifter.h"

#include "dsp/SampleArithmetic.h"

#include <cmath>

namespace corbelle {

namespace {

constexpr double kPi = 3.1415927f; // pi as the float the design has always used

} // namespace

void PhaseShifter::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  // Below 0 Hz the all-pass coefficient passes 1 and the stages grow without bound; 0 Hz (and a
  // frequency that is not a number) holds the sweep still at its bottom instead.
  const double f = settings.frequency > 0 ? settings.frequency : 0.0;
  const double sr = format.samplerate;
  const double p = std::pow(2.0, static_cast<double>(settings.sweepRange));
  settings_.feedback = settings.feedback;
  settings_.wet = settings.wet;
  settings_.dry = settings.dry;
  settings_.wmin = static_cast<float>(f * kPi / sr);
  settings_.wmax = static_cast<float>(f * kPi * p / sr);
  settings_.factor =
      static_cast<float>(std::pow(p, 2 * static_cast<double>(settings.sweepRate) / sr));
  state_.step = settings_.factor;
  state_.w = settings_.wmin;
}

void PhaseShifter::Reset() {
  state_ = PhaseShiftKernel::State{};
  state_.w = settings_.wmin;
  state_.step = settings_.factor;
}

PhaseShiftKernel PhaseShifter::Kernel() const { return PhaseShiftKernel(state_, settings_); }

void PhaseShifter::Keep(const PhaseShiftKernel& kernel) {
  state_ = kernel.Finish();
  bool finite = std::isfinite(state_.w) && std::isfinite(state_.step);
  for (std::size_t k = 0; k < 4; ++k)
    finite = finite && std::isfinite(state_.x[k]) && std::isfinite(state_.y[k]);
  if (!finite) Reset();
}

void PhaseShifter::Process(std::span<std::int16_t> block) {
  PhaseShiftKernel kernel = Kernel();
  for (auto& s : block)
    s = kernel.Next(s);
  Keep(kernel);
}

} // namespace corbelle
