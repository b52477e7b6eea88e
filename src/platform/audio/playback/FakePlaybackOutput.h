#pragma once

#include "platform/audio/playback/PlaybackOutput.h"

#include <mutex>
#include <vector>

namespace corbelle::platform {

// Streams that play only when the test pulls their frames, keeping what they played; an open
// fails where the test says.
class FakePlaybackOutput final : public PlaybackOutput {
public:
  class Stream final : public PlaybackStream {
  public:
    Stream(std::uint32_t rate, std::uint16_t channels, std::shared_ptr<PlaybackSource> source)
        : rate_(rate), channels_(channels), source_(std::move(source)) {}
    void Play() override;
    void Pause() override;
    std::int64_t FramesPlayed() const override;
    State CurrentState() const override;
    std::string Failure() const override;

    // As the device: pulls up to frames while playing; returns how many it played.
    std::size_t Pull(std::size_t frames);
    // As a server that goes away.
    void Fail(const std::string& reason);
    std::vector<float> Played() const;
    std::uint32_t Rate() const { return rate_; }
    std::uint16_t Channels() const { return channels_; }

  private:
    std::uint32_t rate_;
    std::uint16_t channels_;
    std::shared_ptr<PlaybackSource> source_;
    mutable std::mutex mutex_;
    State state_ = State::Paused;
    std::string failure_;
    std::vector<float> played_;
  };

  std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                       std::shared_ptr<PlaybackSource> source,
                                       std::string& reason) override;

  // The next open fails with that reason.
  void FailNextOpen(const std::string& reason) { refusal_ = reason; }
  // The stream opened last, while it is open.
  Stream* Last() const { return last_; }
  int Opened() const { return opened_; }
  void Closed(const Stream* stream);

private:
  std::string refusal_;
  Stream* last_ = nullptr;
  int opened_ = 0;
};

} // namespace corbelle::platform
