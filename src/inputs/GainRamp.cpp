#include "inputs/GainRamp.h"

#include <cmath>

namespace corbelle {

GainRamp::GainRamp(double gainDb, std::size_t rampFrames)
    : from_(Linear(gainDb)), to_(from_), rampFrames_(rampFrames), done_(rampFrames) {}

void GainRamp::Set(double gainDb) {
  // A change in the middle of a ramp starts from where that ramp has come.
  from_ = from_ + (to_ - from_) * static_cast<double>(done_) / static_cast<double>(rampFrames_);
  to_ = Linear(gainDb);
  done_ = 0;
}

double GainRamp::Next() {
  if (done_ >= rampFrames_) {
    return to_;
  }
  ++done_;
  return from_ + (to_ - from_) * static_cast<double>(done_) / static_cast<double>(rampFrames_);
}

double GainRamp::Linear(double gainDb) { return std::pow(10.0, gainDb / 20.0); }

} // namespace corbelle
