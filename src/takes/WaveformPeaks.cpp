/*
 * Finds the lowest and highest sample for each column of a take, on a thread started by the
 * constructor. The thread copies its columns out under mutex_ after each block, so Columns can
 * show a partly read take. ready_ is set on success, failure and cancel alike.
 */
#include "takes/WaveformPeaks.h"

#include "takes/TakeReader.h"

#include <algorithm>

namespace corbelle {

namespace {
constexpr std::size_t kBlockFrames = 1 << 16;
}

// The thread starts inside the initializer list, so thread_ must be declared after every member
// Compute uses. The lambda holds its own copy of take.
WaveformPeaks::WaveformPeaks(std::shared_ptr<platform::SoundDecoder> decoder, const Take& take,
                             std::size_t columns)
    : decoder_(std::move(decoder)), count_(std::max<std::size_t>(columns, 1)), columns_(count_),
      thread_([this, take] { Compute(take); }) {}

WaveformPeaks::~WaveformPeaks() {
  // Set before join, which would otherwise wait for the whole take; Compute looks at it once a
  // block.
  cancelled_ = true;
  thread_.join();
}

std::vector<WaveformPeaks::Column> WaveformPeaks::Columns() const {
  std::lock_guard lock(mutex_);
  return columns_;
}

std::string WaveformPeaks::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void WaveformPeaks::Compute(Take take) {
  std::string reason;
  TakeReader reader(*decoder_, take);
  const std::size_t channels = std::max<std::uint16_t>(take.channels, 1);
  if (take.frames <= 0 || !reader.Seek(0, reason)) {
    std::lock_guard lock(mutex_);
    failure_ = reason.empty() ? "the take has no length" : reason;
    ready_ = true;
    return;
  }
  std::vector<float> block(kBlockFrames * channels);
  std::vector<Column> found(count_);
  std::int64_t at = 0;
  while (!cancelled_ && at < take.frames) {
    const std::size_t frames = reader.Read(std::span(block));
    if (frames == 0) break;
    for (std::size_t f = 0; f < frames; ++f, ++at) {
      // Of 100 frames in 10 columns, frame 57 falls in column 5. The min keeps frames past the
      // stated length in the last column.
      const auto column = static_cast<std::size_t>(
          std::min<std::int64_t>(at * static_cast<std::int64_t>(count_) / take.frames,
                                 static_cast<std::int64_t>(count_) - 1));
      Column& c = found[column];
      for (std::size_t ch = 0; ch < channels; ++ch) {
        const float sample = block[f * channels + ch];
        c.low = std::min(c.low, sample);
        c.high = std::max(c.high, sample);
      }
    }
    std::lock_guard lock(mutex_);
    columns_ = found;
  }
  std::lock_guard lock(mutex_);
  if (at < take.frames && !cancelled_) failure_ = "the take ends before its length";
  ready_ = true;
}

} // namespace corbelle
