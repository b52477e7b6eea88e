/*
 * Records from a PipeWire daemon through a stream that is connected inactive and switched on and
 * off on its own loop's thread. Open builds it under the loop's lock and sleeps until the
 * callbacks have seen a link to its node or a refusal. From then on Start and Stop store a wish
 * and signal an event, the loop applies the wish, and Process turns buffers into calls of the
 * sink. The phase decides where a lost connection or stream goes: to Open's result while opening,
 * to the sink afterwards.
 */
#include "platform/audio/wavein/PipeWireCaptureStream.h"

#include "platform/audio/wavein/PipeWireCore.h"
#include "platform/audio/wavein/PipeWireFormat.h"

#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace corbelle::platform {

namespace {

// How long Open waits for the stream to be linked: a session manager links it in milliseconds, a
// daemon that hangs or runs without one never does.
constexpr std::int64_t kOpenLimitNs = 3'000'000'000;

// The caller passes the result to pw_stream_new, which takes ownership of it. At 48000 Hz the
// latency reads "4800/48000".
pw_properties* StreamProperties(const SampleSpec& sampleSpec,
                                const PipeWireCaptureStream::Target& target) {
  pw_properties* properties =
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                        PW_KEY_MEDIA_ROLE, "Production", PW_KEY_NODE_NAME, "corbelle",
                        PW_KEY_APP_NAME, "Corbelle", PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
  // A tenth of a second a cycle: a recorder needs few wake-ups, and the graph lowers it when
  // another client asks for less.
  pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%u/%u", sampleSpec.rate / 10,
                     sampleSpec.rate);
  if (!target.object.empty())
    pw_properties_set(properties, PW_KEY_TARGET_OBJECT, target.object.c_str());
  if (target.captureSink) pw_properties_set(properties, PW_KEY_STREAM_CAPTURE_SINK, "true");
  return properties;
}

} // namespace

WaveInStatus PipeWireCaptureStream::Open(const SampleSpec& sampleSpec, const Target& target,
                                         std::shared_ptr<CaptureSink> sink,
                                         std::unique_ptr<CaptureStream>& stream,
                                         std::vector<std::uint32_t> positions) {
  // ConnectStream and OnParamChanged dereference the format without a check, so a spec that has
  // none must stop here.
  if (!PipeWireFormatOf(sampleSpec)) return WaveIn::kBadFormat;
  // On failure the destructor takes down whatever Connect had built, and the caller's stream is
  // left untouched.
  std::unique_ptr<PipeWireCaptureStream> opened(
      new PipeWireCaptureStream(sampleSpec, std::move(sink), std::move(positions)));
  const WaveInStatus status = opened->Connect(target);
  if (status == WaveIn::kOk) stream = std::move(opened);
  return status;
}

PipeWireCaptureStream::PipeWireCaptureStream(const SampleSpec& sampleSpec,
                                             std::shared_ptr<CaptureSink> sink,
                                             std::vector<std::uint32_t> positions)
    : sampleSpec_(sampleSpec), positions_(std::move(positions)),
      frameBytes_(sampleSpec.FrameBytes()), sink_(std::move(sink)), gaps_(sampleSpec.rate) {}

PipeWireCaptureStream::~PipeWireCaptureStream() {
  if (loop_ == nullptr) return;
  // Joins the loop's thread, which waits for a callback in progress; afterwards nothing runs
  // on the loop and this thread owns every object.
  pw_thread_loop_stop(loop_);
  // The parts go in the reverse order of their dependence: stream, core, context, and the loop
  // last, as the others run on it. The listener is removed first because destroying the stream
  // could otherwise report a state change, which OnStateChanged would pass to the sink as a
  // failure.
  if (stream_ != nullptr) {
    spa_hook_remove(&streamListener_);
    pw_stream_destroy(stream_);
  }
  if (wake_ != nullptr) pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), wake_);
  if (core_ != nullptr) {
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
  }
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

// Builds the loop, context, event, connection and stream in that order. An early return leaves the
// parts made so far to the destructor, which tests each for null.
WaveInStatus PipeWireCaptureStream::Connect(const Target& target) {
  static const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = &PipeWireCaptureStream::OnCoreError;
    return events;
  }();
  loop_ = pw_thread_loop_new("corbelle-capture", nullptr);
  if (loop_ == nullptr) return WaveIn::kError;
  pw_loop* loop = pw_thread_loop_get_loop(loop_);
  context_ = pw_context_new(loop, nullptr, 0);
  wake_ = pw_loop_add_event(loop, &PipeWireCaptureStream::OnWake, this);
  // The context and the event are made before the thread starts, so they need no lock; all that
  // follows does.
  if (context_ == nullptr || wake_ == nullptr || pw_thread_loop_start(loop_) < 0)
    return WaveIn::kError;
  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect(context_, pw_properties_new(PW_KEY_APP_NAME, "Corbelle", nullptr), 0);
  WaveInStatus status = WaveIn::kError; // no daemon answers
  if (core_ != nullptr) {
    AddCoreListener(core_, &coreListener_, &coreEvents, this);
    status = ConnectStream(target) ? AwaitOpen() : WaveIn::kError;
  }
  // The registry serves only to find the stream's link. It is dropped before the lock is released,
  // whatever the outcome, so OnGlobal adds no more nodes once the stream is open; the destructor
  // does not look after it.
  if (registry_ != nullptr) {
    spa_hook_remove(&registryListener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    registry_ = nullptr;
  }
  pw_thread_loop_unlock(loop_);
  return status;
}

bool PipeWireCaptureStream::ConnectStream(const Target& target) {
  // The listener keeps a pointer to this table, not a copy, so the table must outlive the stream;
  // being static, it does. The object itself travels as the last argument of the add call.
  static const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &PipeWireCaptureStream::OnStateChanged;
    events.param_changed = &PipeWireCaptureStream::OnParamChanged;
    events.process = &PipeWireCaptureStream::OnProcess;
    return events;
  }();
  static const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = &PipeWireCaptureStream::OnGlobal;
    return events;
  }();
  // The links the session manager makes show in the registry, the stream's among them.
  registry_ = GetRegistry(core_);
  stream_ = pw_stream_new(core_, "Corbelle", StreamProperties(sampleSpec_, target));
  // Where only one of the two was made, Connect frees the registry and the destructor the stream.
  if (registry_ == nullptr || stream_ == nullptr) return false;
  AddRegistryListener(registry_, &registryListener_, &registryEvents, this);
  pw_stream_add_listener(stream_, &streamListener_, &streamEvents, this);
  spa_audio_info_raw format = *PipeWireFormatOf(sampleSpec_, positions_);
  std::uint8_t storage[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, storage, sizeof storage);
  // A single format with fixed values is offered, which leaves the daemon nothing to choose. The
  // pod lies in storage, so it is valid only within this function.
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  // INACTIVE holds the data back until ApplyWish switches the stream on, MAP_BUFFERS provides the
  // pointer that Take reads, and DONT_RECONNECT makes a vanished source end the stream instead of
  // moving it to another one.
  const auto flags =
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                   PW_STREAM_FLAG_INACTIVE | PW_STREAM_FLAG_DONT_RECONNECT);
  return pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) >= 0;
}

// Runs with the lock held; the wait releases it so that the callbacks can change phase_. As phase_
// is tested before each wait, a verdict reached earlier is not missed. The deadline is a point in
// time, so wake-ups that settle nothing do not extend the limit.
WaveInStatus PipeWireCaptureStream::AwaitOpen() {
  timespec deadline{};
  pw_thread_loop_get_time(loop_, &deadline, kOpenLimitNs);
  while (phase_ == Phase::Opening)
    if (pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT) return WaveIn::kError;
  return phase_ == Phase::Open ? WaveIn::kOk : refusal_;
}

// The first verdict wins: once the phase has left Opening, later refusals change nothing.
void PipeWireCaptureStream::Refuse(WaveInStatus status) {
  if (phase_ != Phase::Opening) return;
  phase_ = Phase::Refused;
  refusal_ = status;
  pw_thread_loop_signal(loop_, false);
}

// kOk means that the wish is noted, not that the stream runs yet. The wish is stored before the
// event is signalled, so the woken loop finds it.
WaveInStatus PipeWireCaptureStream::Start() {
  if (failed_) return WaveIn::kError;
  wanted_ = true;
  pw_loop_signal_event(pw_thread_loop_get_loop(loop_), wake_);
  return WaveIn::kOk;
}

void PipeWireCaptureStream::Stop() {
  wanted_ = false;
  pw_loop_signal_event(pw_thread_loop_get_loop(loop_), wake_);
}

void PipeWireCaptureStream::OnStateChanged(void* self, pw_stream_state, pw_stream_state state,
                                           const char* error) {
  auto& stream = *static_cast<PipeWireCaptureStream*>(self);
  // While opening, the outcome goes back through Open's status, and the sink hears nothing from
  // here.
  if (stream.phase_ == Phase::Opening) {
    // The session manager removes a stream whose target it cannot find.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
      stream.Refuse(WaveIn::kBadDeviceId);
    else if (state == PW_STREAM_STATE_PAUSED)
      stream.OpenIfLinked();
    return;
  }
  if (state == PW_STREAM_STATE_ERROR)
    stream.Fail(error != nullptr ? error : "the PipeWire stream failed");
  else if (state == PW_STREAM_STATE_UNCONNECTED)
    stream.Fail("the source went away");
}

void PipeWireCaptureStream::OnParamChanged(void* self, std::uint32_t id, const spa_pod* param) {
  // The format is set when the stream first runs; the converter gives exactly the one offered,
  // and a take in any other would be noise.
  auto& stream = *static_cast<PipeWireCaptureStream*>(self);
  // Other parameters are reported here as well, and a null one means that the format was cleared;
  // neither says anything about the samples to come.
  if (id != SPA_PARAM_Format || param == nullptr) return;
  const spa_audio_info_raw offered = *PipeWireFormatOf(stream.sampleSpec_);
  spa_audio_info_raw info{};
  if (spa_format_audio_raw_parse(param, &info) < 0 || info.format != offered.format ||
      info.rate != offered.rate || info.channels != offered.channels)
    stream.Fail("PipeWire set another format than the one asked for");
}

// A link can be announced before the stream knows its own node id, so the input node of every link
// is kept, and the match is tried again here and when the stream pauses.
void PipeWireCaptureStream::OnGlobal(void* self, std::uint32_t, std::uint32_t, const char* type,
                                     std::uint32_t, const spa_dict* props) {
  auto& stream = *static_cast<PipeWireCaptureStream*>(self);
  if (std::strcmp(type, PW_TYPE_INTERFACE_Link) != 0 || props == nullptr) return;
  const char* input = spa_dict_lookup(props, PW_KEY_LINK_INPUT_NODE);
  if (input == nullptr) return;
  stream.linkedNodes_.push_back(static_cast<std::uint32_t>(std::strtoul(input, nullptr, 10)));
  stream.OpenIfLinked();
}

void PipeWireCaptureStream::OpenIfLinked() {
  // The id stays invalid until the daemon has made the node; a later call then finds the link
  // among those noted.
  const std::uint32_t node = pw_stream_get_node_id(stream_);
  if (phase_ != Phase::Opening || node == SPA_ID_INVALID ||
      std::find(linkedNodes_.begin(), linkedNodes_.end(), node) == linkedNodes_.end())
    return;
  phase_ = Phase::Open;
  pw_thread_loop_signal(loop_, false);
}

void PipeWireCaptureStream::OnCoreError(void* self, std::uint32_t id, int, int res,
                                        const char* message) {
  // A broken connection; the daemon's other complaints about the core (a message to a node it
  // has removed) leave the stream's state to say what became of it.
  auto& stream = *static_cast<PipeWireCaptureStream*>(self);
  if (id != PW_ID_CORE || res != -EPIPE) return;
  if (stream.phase_ == Phase::Opening)
    stream.Refuse(WaveIn::kError);
  else
    stream.Fail(std::string("the PipeWire daemon went away (") + (message ? message : "") + ")");
}

void PipeWireCaptureStream::OnWake(void* self, std::uint64_t) {
  static_cast<PipeWireCaptureStream*>(self)->ApplyWish();
}

// Brings the stream in line with the latest wish. Signals may merge, so a quick Start and Stop can
// arrive as one event; the wish then equals active_ and nothing is done.
void PipeWireCaptureStream::ApplyWish() {
  const bool wanted = wanted_;
  if (wanted == active_ || failed_) return;
  if (wanted) {
    // A buffer that came before the start and is not taken yet belongs to the time stopped.
    Drain();
    gaps_.Restart();
  }
  active_ = wanted;
  pw_stream_set_active(stream_, wanted);
}

void PipeWireCaptureStream::OnProcess(void* self) {
  static_cast<PipeWireCaptureStream*>(self)->Process();
}

// Each buffer is queued again, taken or not, or the stream would run out of buffers to fill.
void PipeWireCaptureStream::Process() {
  while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream_)) {
    // wanted_ is tested besides active_ so that a Stop already counts before the loop has handled
    // its event.
    if (active_ && wanted_ && !failed_) Take(*buffer->buffer, ClockOfLastBuffer());
    pw_stream_queue_buffer(stream_, buffer);
  }
}

void PipeWireCaptureStream::Drain() {
  while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream_))
    pw_stream_queue_buffer(stream_, buffer);
}

std::optional<PipeWireClockGaps::Clock> PipeWireCaptureStream::ClockOfLastBuffer() {
  // The stream notes the graph's clock as each buffer arrives; that note belongs to the buffer
  // just taken only when no later one is waiting.
  pw_time time{};
  if (pw_stream_get_time_n(stream_, &time, sizeof time) < 0 || time.queued != 0)
    return std::nullopt;
  // Ticks count in units of num/denom seconds: 48000 ticks at 1/48000 are one second.
  return PipeWireClockGaps::Clock{time.ticks, time.rate.num, time.rate.denom};
}

void PipeWireCaptureStream::Take(const spa_buffer& buffer,
                                 const std::optional<PipeWireClockGaps::Clock>& clock) {
  if (buffer.n_datas == 0) return;
  const spa_data& data = buffer.datas[0];
  if (data.data == nullptr || data.chunk == nullptr) return;
  // Offset and size are held within the mapped memory: with a maxsize of 4096, an offset of 1024
  // and a size of 4000, 3072 bytes are read.
  const std::uint32_t offset = std::min(data.chunk->offset, data.maxsize);
  std::uint32_t size = std::min(data.chunk->size, data.maxsize - offset);
  // Only whole frames go on: 1027 bytes at 4 a frame become 1024, which is 256 frames.
  size -= size % frameBytes_;
  const std::uint64_t frames = size / frameBytes_;
  // The missing frames lie before this buffer's, so they are reported first. This comes ahead of
  // the test for an empty buffer, so that gaps_ sees the clock of those too.
  if (const std::uint64_t missing = gaps_.Missing(frames, clock); missing != 0)
    sink_->Lost(missing);
  if (frames == 0) return;
  // Damaged frames are reported as lost in their full number, so the sink can still account for
  // their time.
  if ((data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0)
    sink_->Lost(frames);
  else
    sink_->Deliver({static_cast<const std::byte*>(data.data) + offset, size});
}

// The exchange lets only the first failure reach the sink. From then on Start returns kError,
// Process drops what arrives and ApplyWish does nothing more.
void PipeWireCaptureStream::Fail(const std::string& reason) {
  if (failed_.exchange(true)) return;
  sink_->Failed(reason);
}

} // namespace corbelle::platform
