#include "encoder/PartSizeForecast.h"

#include <algorithm>

namespace corbelle {

void PartSizeForecast::BeginFile(std::int64_t heldFrames, double firstGuess, bool newTake) {
  held_ = std::max<std::int64_t>(heldFrames, 0);
  firstGuess_ = firstGuess;
  frames_ = 0;
  if (newTake) learned_ = 0;
}

void PartSizeForecast::EndFile(std::uint64_t bytes) {
  if (frames_ > 0) learned_ = static_cast<double>(bytes) / static_cast<double>(frames_);
}

bool PartSizeForecast::WouldPass(std::uint64_t bytes, std::int64_t frames, std::uint64_t limit) {
  if (limit == 0 || frames_ == 0) return false;
  const std::int64_t held = std::min(held_, frames_);
  const double forecast =
      static_cast<double>(bytes) + BytesPerFrame(bytes) * static_cast<double>(held + frames);
  return forecast > static_cast<double>(limit);
}

// At least held_ fewer frames than were given are on disk, so the bytes over those are no less
// than the true figure; twice held_ keeps that excess at most double, and it shrinks as the file
// grows.
double PartSizeForecast::BytesPerFrame(std::uint64_t bytes) {
  if (frames_ > 2 * held_)
    learned_ = static_cast<double>(bytes) / static_cast<double>(frames_ - held_);
  return learned_ > 0 ? learned_ : firstGuess_;
}

} // namespace corbelle
