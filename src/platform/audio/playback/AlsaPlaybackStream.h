#pragma once

#include "platform/audio/playback/PlaybackControl.h"
#include "platform/audio/playback/PlaybackSource.h"
#include "platform/audio/playback/PlaybackStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

typedef struct _snd_pcm snd_pcm_t;

namespace corbelle::platform {

// ALSA's default playback device, for a system without a sound server. Its thread alone touches
// the device: it writes what it pulls from the source, pauses the device while paused (or, where
// the device cannot pause, drops what it holds, which is then not heard), and drains it at the end.
class AlsaPlaybackStream final : public PlaybackStream {
public:
  static std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                              std::shared_ptr<PlaybackSource> source,
                                              std::string& reason);
  ~AlsaPlaybackStream() override;
  AlsaPlaybackStream(const AlsaPlaybackStream&) = delete;
  AlsaPlaybackStream& operator=(const AlsaPlaybackStream&) = delete;

  void Play() override { control_.Play(); }
  void Pause() override { control_.Pause(); }
  std::int64_t FramesPlayed() const override { return played_; }
  State CurrentState() const override { return control_.Current(); }
  std::string Failure() const override { return control_.Failure(); }

private:
  AlsaPlaybackStream(snd_pcm_t* pcm, std::uint16_t channels,
                     std::shared_ptr<PlaybackSource> source);
  void Run();
  void PauseDevice();
  void ResumeDevice();
  bool Write(const float* frames, long count);

  snd_pcm_t* pcm_;
  std::uint16_t channels_;
  std::shared_ptr<PlaybackSource> source_;
  std::int64_t written_ = 0; // the thread's alone
  std::atomic<std::int64_t> played_{0};
  PlaybackControl control_;
  std::thread thread_;
};

} // namespace corbelle::platform
