#pragma once

#include "platform/audio/playback/PlaybackSource.h"
#include "platform/audio/playback/PlaybackStream.h"

#include <pipewire/pipewire.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace corbelle::platform {

// A playback stream of a PipeWire daemon to its default sink, with a connection and a thread loop
// of its own, whose thread pulls the source. Paused, the stream is inactive: the graph asks it for
// nothing and keeps no sound of it.
class PipeWirePlaybackStream final : public PlaybackStream {
public:
  static std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                              std::shared_ptr<PlaybackSource> source,
                                              std::string& reason);
  ~PipeWirePlaybackStream() override;
  PipeWirePlaybackStream(const PipeWirePlaybackStream&) = delete;
  PipeWirePlaybackStream& operator=(const PipeWirePlaybackStream&) = delete;

  void Play() override;
  void Pause() override;
  std::int64_t FramesPlayed() const override;
  State CurrentState() const override;
  std::string Failure() const override;

private:
  PipeWirePlaybackStream(std::uint32_t rate, std::uint16_t channels,
                         std::shared_ptr<PlaybackSource> source);
  bool Connect(std::string& reason);
  bool ConnectStream();
  void SetActive(bool active, State state);
  void Fail(const std::string& reason);
  static void OnStateChanged(void* self, pw_stream_state old, pw_stream_state state,
                             const char* error);
  static void OnProcess(void* self);
  static void OnDrained(void* self);
  void Process();

  std::uint32_t rate_;
  std::uint16_t channels_;
  std::shared_ptr<PlaybackSource> source_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook streamListener_{};

  // Under the loop's lock:
  bool connected_ = false;
  bool ended_ = false;
  // Read from any thread:
  std::atomic<std::int64_t> handed_{0};
  mutable std::mutex mutex_; // for state_ and failure_
  State state_ = State::Paused;
  std::string failure_;
};

} // namespace corbelle::platform
