#include "platform/audio/wavein/LossClock.h"

#include <algorithm>
#include <cmath>

namespace corbelle::platform {

namespace {

// A shortfall smaller than this is the server's and the system's timing, not a loss.
constexpr double kLeastLoss = 0.1; // s
// Arrivals that never keep pace (a source that sends in bursts) name a shortfall after this.
constexpr auto kSettle = std::chrono::seconds(1);
// How quickly the usual distance behind the clock follows the timing of the last arrivals.
constexpr double kFollow = 1.0 / 16;

} // namespace

std::uint64_t LossClock::Arrived(std::uint64_t frames, Clock::time_point now) {
  const double arrived = static_cast<double>(frames);
  if (!started_) {
    started_ = true;
    start_ = now - std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(arrived / rate_));
    previous_ = now;
    gap_ = interval_;
    counted_ = arrived;
    usual_ = last_ = 0;
    short_ = false;
    return 0;
  }
  counted_ += arrived;
  const double behind = Due(now) - counted_;
  const bool paced = Paced(behind, now);
  const Clock::duration gap = now - previous_;
  last_ = behind;
  previous_ = now;
  const double threshold = Threshold(frames);
  if (behind - usual_ <= threshold) {
    short_ = false;
    Follow(behind, threshold);
    gap_ += std::chrono::duration_cast<Clock::duration>((gap - gap_) * kFollow);
    return 0;
  }
  if (!short_) {
    short_ = true;
    shortSince_ = now;
  }
  if (!paced && now - shortSince_ < kSettle) return 0;
  return Shortfall(behind, threshold);
}

double LossClock::Due(Clock::time_point now) const {
  return std::chrono::duration<double>(now - start_).count() * rate_;
}

// The frames a server held through a stall come at once, and the first arrival after a stall of
// this thread comes late: neither keeps pace. (The usual gap is the server's, which sends as
// often as the source gives, at most a block of the stream's interval at a time.)
bool LossClock::Paced(double behind, Clock::time_point now) const {
  const double usual = std::chrono::duration<double>(gap_).count() * rate_;
  return now - previous_ >= gap_ / 4 && std::abs(behind - last_) <= usual / 2;
}

// A source that sends in blocks is behind the clock by up to a block before each arrives.
double LossClock::Threshold(std::uint64_t frames) const {
  return std::max(kLeastLoss * rate_, 2.0 * static_cast<double>(frames));
}

std::uint64_t LossClock::Shortfall(double behind, double threshold) {
  const double lost = std::round(behind - usual_);
  counted_ += lost;
  last_ -= lost;
  short_ = false;
  Follow(behind - lost, threshold);
  return static_cast<std::uint64_t>(lost);
}

void LossClock::Follow(double behind, double threshold) {
  // Frames that came early move the start; the clock never counts them as owed later.
  if (behind < usual_ - threshold)
    usual_ = behind;
  else
    usual_ += (behind - usual_) * kFollow;
}

} // namespace corbelle::platform
