#include "platform/audio/wavein/PipeWireClockGaps.h"

#include <cmath>

namespace corbelle::platform {

std::uint64_t PipeWireClockGaps::Missing(std::uint64_t frames, const std::optional<Clock>& clock) {
  std::uint64_t missing = 0;
  if (clock && clock->denom != 0) {
    // A clock that went back or changed its rate (another driver, another graph rate) starts
    // the count again rather than inventing a gap.
    if (!origin_ || clock->ticks < origin_->clock.ticks || clock->num != origin_->clock.num ||
        clock->denom != origin_->clock.denom) {
      origin_ = Origin{*clock, covered_};
    } else {
      const double seconds =
          static_cast<double>(clock->ticks - origin_->clock.ticks) * clock->num / clock->denom;
      const auto expected =
          origin_->covered + static_cast<std::uint64_t>(std::llround(seconds * streamRate_));
      // A resampling stream's buffers vary by a few frames around the clock; a dropped cycle
      // is a whole buffer.
      if (expected > covered_ + frames / 2) missing = expected - covered_;
    }
  }
  covered_ += missing + frames;
  return missing;
}

} // namespace corbelle::platform
