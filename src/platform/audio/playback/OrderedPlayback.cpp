/*
 * Tries each backend in list order and returns the first stream that opens, collecting the reasons
 * of those that failed.
 */
#include "platform/audio/playback/OrderedPlayback.h"

namespace corbelle::platform {

OrderedPlayback::OrderedPlayback(std::vector<Backend> backends, std::shared_ptr<EventLog> eventLog)
    : backends_(std::move(backends)), eventLog_(std::move(eventLog)) {}

std::unique_ptr<PlaybackStream> OrderedPlayback::Open(std::uint32_t rate, std::uint16_t channels,
                                                      std::shared_ptr<PlaybackSource> source,
                                                      std::string& reason) {
  std::string reasons;
  for (const Backend& backend : backends_) {
    std::string why;
    // The source is passed on as a copy of the pointer, since the next backend needs it if this
    // one fails. On success the caller's reason is left untouched, even after earlier failures.
    if (auto stream = backend.open(rate, channels, source, why)) return stream;
    const std::string tried = backend.name + ": " + why;
    if (eventLog_) eventLog_->LogError("playback: " + tried);
    // Two failures read as "a: x; b: y".
    reasons += (reasons.empty() ? "" : "; ") + tried;
  }
  reason =
      backends_.empty() ? "no sound output is known" : "no sound output plays (" + reasons + ")";
  return nullptr;
}

} // namespace corbelle::platform
