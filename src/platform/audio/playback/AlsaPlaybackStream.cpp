/*
 * Opens ALSA's default PCM and hands it to a thread that loops in Run: wait until playing, pull a
 * chunk, write it. The blocking writes pace that loop. Write keeps two counts, frames given to the
 * device and frames heard, the second being the first less the device's delay. Callers reach the
 * thread through control_, and the destructor ends it before closing the device.
 */
#include "platform/audio/playback/AlsaPlaybackStream.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace corbelle::platform {

namespace {

// What the device holds ahead of the speaker, in microseconds.
constexpr unsigned kLatencyUs = 150'000;
constexpr long kChunkFrames = 1024;

} // namespace

std::unique_ptr<PlaybackStream> AlsaPlaybackStream::Open(std::uint32_t rate, std::uint16_t channels,
                                                         std::shared_ptr<PlaybackSource> source,
                                                         std::string& reason) {
  snd_pcm_t* pcm = nullptr;
  int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0)
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               channels, rate, 1, kLatencyUs);
  // A failed set_params leaves the PCM open, so it is closed here; a failed open leaves pcm null.
  if (error < 0) {
    reason = std::string("ALSA's default device: ") + snd_strerror(error);
    if (pcm != nullptr) snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<PlaybackStream>(new AlsaPlaybackStream(pcm, channels, std::move(source)));
}

// The thread starts inside the initializer list, so thread_ must stay the last member declared:
// Run uses all the others.
AlsaPlaybackStream::AlsaPlaybackStream(snd_pcm_t* pcm, std::uint16_t channels,
                                       std::shared_ptr<PlaybackSource> source)
    : pcm_(pcm), channels_(channels), source_(std::move(source)), thread_([this] { Run(); }) {}

AlsaPlaybackStream::~AlsaPlaybackStream() {
  // Quit comes first, or join would wait for the sound's end; the PCM is closed last because Run
  // may be using it until then.
  control_.Quit();
  thread_.join();
  snd_pcm_close(pcm_);
}

void AlsaPlaybackStream::Run() {
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels_);
  while (control_.AwaitPlaying([this] { PauseDevice(); }, [this] { ResumeDevice(); })) {
    const std::size_t filled = source_->Fill(std::span(chunk));
    // Write has already recorded the failure in control_.
    if (filled > 0 && !Write(chunk.data(), static_cast<long>(filled))) return;
    if (filled < static_cast<std::size_t>(kChunkFrames)) {
      // Draining blocks until the device has played what it holds, so afterwards every written
      // frame counts as played.
      snd_pcm_drain(pcm_);
      played_ = written_;
      control_.Finish(State::Finished);
      return;
    }
  }
}

void AlsaPlaybackStream::PauseDevice() {
  if (snd_pcm_pause(pcm_, 1) < 0) {
    // The device cannot pause: what it holds is dropped, and never heard.
    snd_pcm_drop(pcm_);
    // A dropped PCM takes no writes until it is prepared again.
    snd_pcm_prepare(pcm_);
    // With 10000 frames written and 4000 heard, the 6000 dropped must not count as heard later.
    written_ = played_;
  }
}

void AlsaPlaybackStream::ResumeDevice() {
  // After a drop the device is prepared, not paused, and the next writes start it.
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_, 0);
}

bool AlsaPlaybackStream::Write(const float* frames, long count) {
  while (count > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm_, frames, static_cast<snd_pcm_uframes_t>(count));
    // Recovery from an underrun or a suspend returns 0, so the loop then offers the same frames
    // again.
    if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
    if (written < 0) {
      control_.Finish(State::Failed,
                      std::string("ALSA: ") + snd_strerror(static_cast<int>(written)));
      return false;
    }
    frames += written * channels_;
    count -= written;
    written_ += written;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0) delay = 0;
    // With 48000 frames written and a delay of 7200, 40800 have been heard.
    played_ = std::max<std::int64_t>(0, written_ - delay);
  }
  return true;
}

} // namespace corbelle::platform
