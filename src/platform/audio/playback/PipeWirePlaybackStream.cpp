/*
 * Plays a source through a PipeWire stream driven by callbacks on a thread loop. Open connects and
 * waits, under the loop's lock, until OnStateChanged reports the stream ready or failed. From then
 * on Process fills the buffers the graph asks for, and a short fill leads through a drain to
 * OnDrained, which sets Finished. The loop's lock guards the PipeWire objects and the connection
 * flags; mutex_ guards the state and failure text, so callers can read them without the loop.
 */
#include "platform/audio/playback/PipeWirePlaybackStream.h"

#include "platform/audio/wavein/PipeWireCore.h"
#include "platform/audio/wavein/PipeWireFormat.h"

#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cerrno>
#include <span>

namespace corbelle::platform {

namespace {

// How long Open waits for the daemon to take the stream.
constexpr std::int64_t kOpenLimitNs = 3'000'000'000;

// At 48000 Hz the latency asked for is 960/48000, or 20 ms; the floor of 64 frames applies below
// 3200 Hz. The stream created with these properties takes ownership of them.
pw_properties* StreamProperties(std::uint32_t rate) {
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
      PW_KEY_NODE_NAME, "corbelle-playback", PW_KEY_APP_NAME, "Corbelle", nullptr);
  // A fiftieth of a second a cycle: the position shown and a pause follow the sound closely.
  pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%u/%u", std::max(rate / 50, 64u), rate);
  return properties;
}

} // namespace

PipeWirePlaybackStream::PipeWirePlaybackStream(std::uint32_t rate, std::uint16_t channels,
                                               std::shared_ptr<PlaybackSource> source)
    : rate_(rate), channels_(channels), source_(std::move(source)) {}

std::unique_ptr<PlaybackStream> PipeWirePlaybackStream::Open(std::uint32_t rate,
                                                             std::uint16_t channels,
                                                             std::shared_ptr<PlaybackSource> source,
                                                             std::string& reason) {
  // ConnectStream dereferences the same lookup without a check, so an unsupported format has to be
  // turned away here.
  if (!PipeWireFormatOf(SampleSpec{SampleFormat::F32, rate, channels})) {
    reason = "PipeWire plays no sound of " + std::to_string(channels) + " channels at " +
             std::to_string(rate) + " Hz";
    return nullptr;
  }
  std::unique_ptr<PipeWirePlaybackStream> opened(
      new PipeWirePlaybackStream(rate, channels, std::move(source)));
  // On failure the destructor cleans up whatever Connect had made so far.
  if (!opened->Connect(reason)) return nullptr;
  return opened;
}

PipeWirePlaybackStream::~PipeWirePlaybackStream() {
  // The loop is made first, so without it there is nothing else to release.
  if (loop_ == nullptr) return;
  // Joins the loop's thread; afterwards nothing runs on the loop and this thread owns it all.
  pw_thread_loop_stop(loop_);
  if (stream_ != nullptr) {
    // With the listener gone, destroying the stream cannot report a lost daemon through
    // OnStateChanged. The rest goes in reverse order of creation, as each object depends on the
    // next.
    spa_hook_remove(&streamListener_);
    pw_stream_destroy(stream_);
  }
  if (core_ != nullptr) pw_core_disconnect(core_);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

bool PipeWirePlaybackStream::Connect(std::string& reason) {
  InitPipeWire();
  loop_ = pw_thread_loop_new("corbelle-playback", nullptr);
  if (loop_ == nullptr) {
    reason = "no PipeWire loop";
    return false;
  }
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
  // The context is made before the thread starts, so it needs no lock; everything after the start
  // does.
  if (context_ == nullptr || pw_thread_loop_start(loop_) < 0) {
    reason = "no PipeWire context";
    return false;
  }
  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect(context_, pw_properties_new(PW_KEY_APP_NAME, "Corbelle", nullptr), 0);
  bool open = false;
  if (core_ == nullptr) {
    reason = "no PipeWire daemon answers";
  } else if (!ConnectStream()) {
    reason = "PipeWire refused the stream";
  } else {
    timespec deadline{};
    // The deadline is absolute and set once, so wake-ups that settle nothing do not extend the
    // three seconds.
    pw_thread_loop_get_time(loop_, &deadline, kOpenLimitNs);
    // The wait releases the loop's lock, which lets the callbacks run and change what is tested
    // here.
    while (!connected_ && CurrentState() != State::Failed)
      if (pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT) break;
    open = connected_;
    reason = open ? "" : Failure().empty() ? "the PipeWire daemon did not answer" : Failure();
  }
  pw_thread_loop_unlock(loop_);
  return open;
}

bool PipeWirePlaybackStream::ConnectStream() {
  // The listener keeps a pointer to this table, so it must outlive the stream; hence static.
  static const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &PipeWirePlaybackStream::OnStateChanged;
    events.process = &PipeWirePlaybackStream::OnProcess;
    events.drained = &PipeWirePlaybackStream::OnDrained;
    return events;
  }();
  stream_ = pw_stream_new(core_, "Corbelle", StreamProperties(rate_));
  if (stream_ == nullptr) return false;
  pw_stream_add_listener(stream_, &streamListener_, &streamEvents, this);
  spa_audio_info_raw format = *PipeWireFormatOf(SampleSpec{SampleFormat::F32, rate_, channels_});
  std::uint8_t storage[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, storage, sizeof storage);
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  // INACTIVE makes the stream start paused, in step with state_, and MAP_BUFFERS gives Process
  // memory it can write to. Without RT_PROCESS the process callback runs on the loop's thread,
  // under its lock.
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_INACTIVE);
  return pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) >= 0;
}

void PipeWirePlaybackStream::Play() { SetActive(true, State::Playing); }

void PipeWirePlaybackStream::Pause() { SetActive(false, State::Paused); }

void PipeWirePlaybackStream::SetActive(bool active, State state) {
  {
    // mutex_ is released before the loop's lock is taken. Callbacks hold the loop's lock when they
    // take mutex_, so holding both here in the opposite order could deadlock.
    std::lock_guard lock(mutex_);
    if (state_ == State::Failed || state_ == State::Finished) return;
    state_ = state;
  }
  pw_thread_loop_lock(loop_);
  pw_stream_set_active(stream_, active);
  pw_thread_loop_unlock(loop_);
}

std::int64_t PipeWirePlaybackStream::FramesPlayed() const {
  pw_time time{};
  const std::int64_t handed = handed_;
  // Without a usable clock reading, all that was handed over counts as played.
  if (pw_stream_get_time_n(stream_, &time, sizeof time) < 0 || time.rate.denom == 0) return handed;
  // What the graph holds yet: our queued buffers and the delay to the speaker.
  const std::int64_t delay = time.delay * rate_ * time.rate.num / time.rate.denom;
  const std::int64_t queued = static_cast<std::int64_t>(time.queued / (sizeof(float) * channels_));
  // The delay comes in ticks of the graph's clock: 1024 ticks of 1/48000 s are 940 frames at 44100
  // Hz. The clamp keeps the position from going below zero or past what was handed over.
  return std::clamp<std::int64_t>(handed - queued - delay, 0, handed);
}

PlaybackStream::State PipeWirePlaybackStream::CurrentState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string PipeWirePlaybackStream::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void PipeWirePlaybackStream::Fail(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    // The first failure wins, so a later disconnect does not hide its cause.
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    failure_ = reason;
  }
  // Wakes Open, which may still be waiting and checks for Failed.
  pw_thread_loop_signal(loop_, false);
}

void PipeWirePlaybackStream::OnStateChanged(void* self, pw_stream_state, pw_stream_state state,
                                            const char* error) {
  auto& me = *static_cast<PipeWirePlaybackStream*>(self);
  // An inactive stream settles in PAUSED once it is set up, so that already counts as connected.
  if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) {
    me.connected_ = true;
    pw_thread_loop_signal(me.loop_, false);
  } else if (state == PW_STREAM_STATE_ERROR) {
    me.Fail(error != nullptr ? error : "the PipeWire stream failed");
  } else if (state == PW_STREAM_STATE_UNCONNECTED && me.connected_) {
    // Before the first connection this state is no loss, hence the test of connected_.
    me.Fail("the PipeWire daemon went away");
  }
}

void PipeWirePlaybackStream::OnProcess(void* self) {
  static_cast<PipeWirePlaybackStream*>(self)->Process();
}

void PipeWirePlaybackStream::Process() {
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
  if (buffer == nullptr) return;
  spa_data& data = buffer->buffer->datas[0];
  const std::uint32_t stride = sizeof(float) * channels_;
  std::uint64_t frames = data.data != nullptr ? data.maxsize / stride : 0;
  // A 32768-byte stereo buffer holds 4096 frames; if 960 are requested, only those are filled.
  if (buffer->requested != 0) frames = std::min<std::uint64_t>(frames, buffer->requested);
  std::size_t filled = 0;
  if (!ended_ && frames != 0) {
    filled = source_->Fill(std::span(static_cast<float*>(data.data), frames * channels_));
    if (filled < frames) {
      // Later cycles no longer ask the source and queue empty buffers. Finished is left to
      // OnDrained, since the last frames are still to be heard.
      ended_ = true;
      pw_stream_flush(stream_, true);
    }
  }
  data.chunk->offset = 0;
  data.chunk->stride = static_cast<std::int32_t>(stride);
  // The size is in bytes: 480 stereo frames are 3840.
  data.chunk->size = static_cast<std::uint32_t>(filled * stride);
  handed_ += static_cast<std::int64_t>(filled);
  pw_stream_queue_buffer(stream_, buffer);
}

void PipeWirePlaybackStream::OnDrained(void* self) {
  auto& me = *static_cast<PipeWirePlaybackStream*>(self);
  std::lock_guard lock(me.mutex_);
  // A drain that completes after a failure must not cover it.
  if (me.state_ != State::Failed) me.state_ = State::Finished;
}

} // namespace corbelle::platform
