#pragma once

#include "platform/audio/playback/PlaybackControl.h"
#include "platform/audio/playback/PlaybackSource.h"
#include "platform/audio/playback/PlaybackStream.h"

#include <atomic>
#include <memory>
#include <thread>

namespace corbelle::platform {

// Plays to nowhere at the pace of a real device (its thread pulls the source by the clock), for
// the tests and benchmarks that run without any sound system.
class NullPlaybackStream final : public PlaybackStream {
public:
  NullPlaybackStream(std::uint32_t rate, std::uint16_t channels,
                     std::shared_ptr<PlaybackSource> source);
  ~NullPlaybackStream() override;
  NullPlaybackStream(const NullPlaybackStream&) = delete;
  NullPlaybackStream& operator=(const NullPlaybackStream&) = delete;

  void Play() override { control_.Play(); }
  void Pause() override { control_.Pause(); }
  std::int64_t FramesPlayed() const override { return played_; }
  State CurrentState() const override { return control_.Current(); }
  std::string Failure() const override { return {}; }

private:
  void Run();

  std::uint32_t rate_;
  std::uint16_t channels_;
  std::shared_ptr<PlaybackSource> source_;
  std::atomic<std::int64_t> played_{0};
  PlaybackControl control_;
  std::thread thread_;
};

} // namespace corbelle::platform
