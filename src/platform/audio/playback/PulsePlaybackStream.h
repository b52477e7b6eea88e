#pragma once

#include "platform/audio/playback/PlaybackSource.h"
#include "platform/audio/playback/PlaybackStream.h"
#include "platform/audio/wavein/PulseConnection.h"

#include <memory>
#include <string>

struct pa_stream;

namespace corbelle::platform {

// A playback stream of the PulseAudio server (or PipeWire's server that speaks its protocol) to
// its default sink, on a connection and a loop thread of its own. It is corked while paused, so
// the server holds what it was given and plays it the moment it is uncorked.
class PulsePlaybackStream final : public PlaybackStream {
public:
  static std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                              std::shared_ptr<PlaybackSource> source,
                                              std::string& reason);
  ~PulsePlaybackStream() override;
  PulsePlaybackStream(const PulsePlaybackStream&) = delete;
  PulsePlaybackStream& operator=(const PulsePlaybackStream&) = delete;

  void Play() override;
  void Pause() override;
  std::int64_t FramesPlayed() const override;
  State CurrentState() const override;
  std::string Failure() const override;

private:
  PulsePlaybackStream(std::uint32_t rate, std::uint16_t channels,
                      std::shared_ptr<PlaybackSource> source);
  bool Connect(std::string& reason);
  void Cork(bool cork);
  static void OnState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  void Write(std::size_t bytes);

  std::uint32_t rate_;
  std::uint16_t channels_;
  std::shared_ptr<PlaybackSource> source_;
  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
  // Under the loop's lock:
  bool ready_ = false;
  bool ended_ = false;
  std::int64_t written_ = 0;
  State state_ = State::Paused;
  std::string failure_;
};

} // namespace corbelle::platform
