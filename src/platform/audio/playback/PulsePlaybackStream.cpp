/*
 * Plays sound pulled from a PlaybackSource through a PulseAudio stream. Open connects a corked
 * stream, and Play and Pause only uncork and cork it. The server's requests for data arrive
 * through OnWrite and are filled by Write until the source falls short; that starts a drain, whose
 * end marks the stream Finished. Callers take the loop's lock before they touch the stream or the
 * state that the callbacks change.
 */
#include "platform/audio/playback/PulsePlaybackStream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>
#include <span>

namespace corbelle::platform {

namespace {

using namespace std::chrono_literals;

constexpr auto kAnswerTime = 2000ms;
// What the server holds ahead of the speaker: short, so the position shown and a pause follow
// the sound closely.
constexpr auto kLatency = 150ms;

// Rounds down to whole frames. At 48000 Hz in stereo, 150 ms is 7200 frames of 8 bytes, so 57600
// bytes.
std::uint32_t Bytes(std::chrono::microseconds time, const pa_sample_spec& format) {
  return static_cast<std::uint32_t>(
      pa_usec_to_bytes(static_cast<pa_usec_t>(time.count()), &format));
}

} // namespace

PulsePlaybackStream::PulsePlaybackStream(std::uint32_t rate, std::uint16_t channels,
                                         std::shared_ptr<PlaybackSource> source)
    : rate_(rate), channels_(channels), source_(std::move(source)) {}

std::unique_ptr<PlaybackStream> PulsePlaybackStream::Open(std::uint32_t rate,
                                                          std::uint16_t channels,
                                                          std::shared_ptr<PlaybackSource> source,
                                                          std::string& reason) {
  // On failure the destructor releases whatever Connect had set up by then, so Connect can return
  // early at any step.
  std::unique_ptr<PulsePlaybackStream> opened(
      new PulsePlaybackStream(rate, channels, std::move(source)));
  if (!opened->Connect(reason)) return nullptr;
  return opened;
}

// The loop's thread ends first, so no callback runs while the stream is taken apart.
PulsePlaybackStream::~PulsePlaybackStream() {
  // Without a connection there is no stream either, as Connect makes the connection first.
  if (connection_ == nullptr) return;
  connection_->Loop().Stop();
  if (stream_ != nullptr) {
    // Cleared first, so that no state change caused by taking the stream down calls back into an
    // object being destroyed.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  connection_.reset();
}

bool PulsePlaybackStream::Connect(std::string& reason) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate_, static_cast<std::uint8_t>(channels_)};
  pa_channel_map map;
  if (pa_sample_spec_valid(&spec) == 0 ||
      pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT) == nullptr) {
    reason = "the server plays no sound of " + std::to_string(channels_) + " channels at " +
             std::to_string(rate_) + " Hz";
    return false;
  }
  connection_ = PulseConnection::Connect(kAnswerTime, {}, reason);
  if (connection_ == nullptr) return false;
  // Held until the return: the callbacks registered below share stream_ and ready_ with this call.
  PulseLoop::Lock lock = connection_->Loop().Locked();
  stream_ = pa_stream_new(connection_->Context(), "Playback", &spec, &map);
  if (stream_ == nullptr) {
    reason = connection_->Error();
    return false;
  }
  pa_stream_set_state_callback(stream_, &PulsePlaybackStream::OnState, this);
  pa_stream_set_write_callback(stream_, &PulsePlaybackStream::OnWrite, this);
  pa_buffer_attr buffer;
  // The value -1 leaves a field to the server; only the target length is set here.
  buffer.maxlength = buffer.prebuf = buffer.minreq = buffer.fragsize =
      static_cast<std::uint32_t>(-1);
  buffer.tlength = Bytes(kLatency, spec);
  // Starting corked matches the initial Paused state, so nothing sounds before Play. The two
  // timing flags keep the clock that FramesPlayed reads up to date between the server's own
  // reports.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                     PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_EARLY_REQUESTS);
  const bool settled =
      pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) == 0 &&
      connection_->Loop().WaitUntil(lock, connection_->Deadline(), [this] {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        // A failed or terminated stream ends the wait too, so a refusal is reported at once and
        // not at the deadline.
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
      });
  ready_ = settled && pa_stream_get_state(stream_) == PA_STREAM_READY;
  if (!ready_)
    reason = settled ? "the server refused the stream (" + connection_->Error() + ")"
                     : "the server did not answer";
  return ready_;
}

void PulsePlaybackStream::Play() { Cork(false); }

void PulsePlaybackStream::Pause() { Cork(true); }

void PulsePlaybackStream::Cork(bool cork) {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  // Failed and Finished are final: a later Play or Pause changes nothing.
  if (state_ == State::Failed || state_ == State::Finished) return;
  // Giving up the reference does not cancel the request; state_ changes without waiting for the
  // server's answer.
  if (pa_operation* operation = pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr))
    pa_operation_unref(operation);
  state_ = cork ? State::Paused : State::Playing;
}

std::int64_t PulsePlaybackStream::FramesPlayed() const {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  pa_usec_t time = 0;
  // Fails while the server has sent no timing yet, which counts as nothing played.
  if (pa_stream_get_time(stream_, &time) != 0) return 0;
  // The server's clock runs on through an underrun, past the end of the sound.
  return std::min(written_, static_cast<std::int64_t>(time * rate_ / 1'000'000));
}

PlaybackStream::State PulsePlaybackStream::CurrentState() const {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  return state_;
}

std::string PulsePlaybackStream::Failure() const {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  return failure_;
}

void PulsePlaybackStream::OnState(pa_stream* stream, void* self) {
  auto& me = *static_cast<PulsePlaybackStream*>(self);
  // Wakes the wait in Connect, which then looks at the stream's state again.
  me.connection_->Loop().Notify();
  // Until ready_ is set, Connect reports a failure through its reason; only a later loss becomes
  // the Failed state.
  if (!me.ready_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) return;
  me.state_ = State::Failed;
  me.failure_ = "the sound server went away (" + me.connection_->Error() + ")";
}

void PulsePlaybackStream::OnWrite(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulsePlaybackStream*>(self)->Write(bytes);
}

// Answers one request of the server, in whole frames. If there is room for 7200 stereo frames and
// the source fills 5000, then 40000 bytes are written, written_ grows by 5000, and the short fill
// ends the stream.
void PulsePlaybackStream::Write(std::size_t bytes) {
  const std::size_t frameBytes = sizeof(float) * channels_;
  while (!ended_ && bytes >= frameBytes) {
    void* data = nullptr;
    // The server's library may give less room than asked for, hence the loop.
    std::size_t room = bytes;
    if (pa_stream_begin_write(stream_, &data, &room) != 0 || data == nullptr) return;
    const std::size_t frames = room / frameBytes;
    const std::size_t filled =
        source_->Fill(std::span(static_cast<float*>(data), frames * channels_));
    if (filled > 0) {
      pa_stream_write(stream_, data, filled * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
      written_ += static_cast<std::int64_t>(filled);
    } else {
      // An area that was begun must be written or cancelled before the drain is asked for.
      pa_stream_cancel_write(stream_);
    }
    // The minimum keeps the unsigned count from wrapping below zero.
    bytes -= std::min(bytes, frames * frameBytes);
    if (filled < frames) {
      // A short fill is taken as the end of the sound: the source is not asked again, whatever the
      // server still requests.
      ended_ = true;
      // Plays out what the server holds, even short of its start threshold.
      if (pa_operation* drain = pa_stream_drain(stream_, &PulsePlaybackStream::OnDrained, this))
        pa_operation_unref(drain);
    }
  }
}

void PulsePlaybackStream::OnDrained(pa_stream*, int success, void* self) {
  auto& me = *static_cast<PulsePlaybackStream*>(self);
  // A drain that did not succeed leaves the state alone, and a failure is not overwritten by
  // Finished.
  if (success != 0 && me.state_ != State::Failed) me.state_ = State::Finished;
}

} // namespace corbelle::platform
