/*
 * Consumes the source on a thread, one 20 ms period at a time, and discards the samples. Run waits
 * for control_ to say it is playing, fills a period, counts its frames, then sleeps until the
 * period's deadline. A short fill finishes the stream; Quit in the destructor cuts either wait
 * short so that join returns.
 */
#include "platform/audio/playback/NullPlaybackStream.h"

#include <vector>

namespace corbelle::platform {

namespace {
constexpr auto kPeriod = std::chrono::milliseconds(20);
}

NullPlaybackStream::NullPlaybackStream(std::uint32_t rate, std::uint16_t channels,
                                       std::shared_ptr<PlaybackSource> source)
    : rate_(rate), channels_(channels), source_(std::move(source)), thread_([this] { Run(); }) {}

NullPlaybackStream::~NullPlaybackStream() {
  control_.Quit();
  thread_.join();
}

void NullPlaybackStream::Run() {
  // At 48000 Hz a period is 960 frames. The minimum of 1 matters below 50 Hz: with 0 frames no
  // fill could ever be short, and the stream would not end.
  const std::size_t frames = std::max<std::size_t>(1, rate_ * kPeriod.count() / 1000);
  std::vector<float> period(frames * channels_);
  auto next = std::chrono::steady_clock::now();
  // The clock starts again after a pause: the time paused is not made up for.
  const auto restart = [&] { next = std::chrono::steady_clock::now(); };
  while (control_.AwaitPlaying([] {}, restart)) {
    const std::size_t filled = source_->Fill(std::span(period));
    played_ += static_cast<std::int64_t>(filled);
    if (filled < frames) {
      control_.Finish(State::Finished);
      return;
    }
    // Stepping from the last deadline, not from now, keeps late wake-ups from adding up.
    next += kPeriod;
    if (!control_.SleepUntil(next)) return;
  }
}

} // namespace corbelle::platform
