#include "encoder/PartSizeForecast.h"

#include <algorithm>

namespace corbelle {

namespace {

// A file that would end this much under its limit on a full block ends on a short one instead.
constexpr double kWholeBlockWaste = 0.1;
// Before a take's first close, a short last block is taken to cost this much more a frame.
constexpr double kFirstLastBlockExtra = 0.5;
// The frames of a steady sound's blocks differ a little in size; a close allows for that.
constexpr double kSpread = 0.02;

} // namespace

void PartSizeForecast::BeginFile(std::int64_t heldFrames, double firstGuess, bool newTake) {
  held_ = std::max<std::int64_t>(heldFrames, 0);
  firstGuess_ = firstGuess;
  frames_ = 0;
  if (!newTake) return;
  learned_ = 0;
  lastBlockCost_.reset();
}

void PartSizeForecast::EndFile(std::uint64_t bytes, std::optional<std::int64_t> held,
                               std::uint64_t closed) {
  // Only a short last block tells what one costs.
  if (held && *held > 0 && *held < held_ && closed > bytes) {
    const double last = static_cast<double>(closed - bytes) / static_cast<double>(*held);
    lastBlockCost_ = std::max(lastBlockCost_.value_or(0.0), last);
  }
  if (frames_ > 0) learned_ = static_cast<double>(closed) / static_cast<double>(frames_);
}

std::int64_t PartSizeForecast::FramesThatFit(std::uint64_t bytes,
                                             std::optional<std::int64_t> counted,
                                             std::int64_t frames, std::uint64_t limit) {
  if (limit == 0 || (frames_ == 0 && !holdFirst_)) return frames;
  if (frames_ == 0) {
    const double perFrame = BytesPerFrame(bytes, 0);
    if (!(perFrame > 0)) return frames;
    return Within((static_cast<double>(limit) - static_cast<double>(bytes)) / perFrame -
                      static_cast<double>(held_),
                  frames);
  }
  const std::int64_t held =
      std::clamp<std::int64_t>(counted.value_or(held_), 0, std::min(held_, frames_));
  const double figure = BytesPerFrame(bytes, held);
  // A file too young to tell goes by the first guess, which is already the dearest a frame can
  // be (FLAC's input as it came): a short last block is not dearer still, and counting it so
  // would end a take under a limit of a few blocks' worth long before its size.
  const bool guessing = !(learned_ > 0);
  const double perFrame = figure * (counted ? 1 + kSpread : 1);
  if (!(perFrame > 0)) return frames;
  // Frames more at the file's figure, the held ones' cost taken off.
  const double room = (static_cast<double>(limit) - static_cast<double>(bytes)) / perFrame -
                      static_cast<double>(held);
  if (!counted || held_ == 0 || guessing) return Within(room, frames);
  // Any block may be the file's last, so the close's short block is allowed for; the file that
  // ends with these frames ends on a full block, whose cost is known, where that wastes little.
  const std::int64_t fits =
      Within(room - LastBlockExtra(figure) * static_cast<double>(held_), frames);
  if (fits == frames) return frames;
  const std::int64_t whole = (held + Within(room, frames)) / held_ * held_ - held;
  const bool wastesLittle = (room - static_cast<double>(whole)) * perFrame <=
                            kWholeBlockWaste * static_cast<double>(limit);
  if (whole >= 0 && wastesLittle) return whole;
  // Until the take has had one, a short last block is what tells the next file what one costs.
  return lastBlockCost_ ? std::max(fits, whole) : fits;
}

std::int64_t PartSizeForecast::Within(double room, std::int64_t frames) {
  if (!(room > 0)) return 0;
  return room >= static_cast<double>(frames) ? frames : static_cast<std::int64_t>(room);
}

double PartSizeForecast::LastBlockExtra(double figure) const {
  const double extra =
      lastBlockCost_ ? std::max(*lastBlockCost_ / figure - 1, 0.0) : kFirstLastBlockExtra;
  return extra + kSpread;
}

// At least held fewer frames than were given are on disk, so the bytes over those are no less
// than the true figure (the same where the writer counts what it holds, but for its header);
// twice held_ keeps that excess at most double, and it shrinks as the file grows.
double PartSizeForecast::BytesPerFrame(std::uint64_t bytes, std::int64_t held) {
  if (frames_ > 2 * held_)
    learned_ = static_cast<double>(bytes) / static_cast<double>(frames_ - held);
  return learned_ > 0 ? learned_ : firstGuess_;
}

} // namespace corbelle
