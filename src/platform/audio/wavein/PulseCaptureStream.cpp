#include "platform/audio/wavein/PulseCaptureStream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <array>
#include <optional>

namespace corbelle::platform {

namespace {

constexpr const char* kStreamName = "Recording";

// The server leaves the top byte of its 24-in-32-bit samples zero; ours carry the sign there.
void SignExtend24In32(std::span<std::byte> samples) {
  for (std::size_t top = 3; top < samples.size(); top += 4)
    samples[top] =
        (samples[top - 1] & std::byte{0x80}) != std::byte{0} ? std::byte{0xff} : std::byte{0};
}

struct FormatRow {
  SampleFormat format;
  pa_sample_format_t pulse;
  void (*complete)(std::span<std::byte> samples); // what the server's samples lack, or null
};

constexpr std::array<FormatRow, 5> kFormats{{
    {SampleFormat::S16, PA_SAMPLE_S16LE, nullptr},
    {SampleFormat::S24In3, PA_SAMPLE_S24LE, nullptr},
    {SampleFormat::S24In4, PA_SAMPLE_S24_32LE, &SignExtend24In32},
    {SampleFormat::S32, PA_SAMPLE_S32LE, nullptr},
    {SampleFormat::F32, PA_SAMPLE_FLOAT32LE, nullptr},
}};

const FormatRow* RowOf(SampleFormat format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return &row;
  return nullptr;
}

std::optional<pa_sample_spec> PulseSpec(const SampleSpec& sampleSpec) {
  if (const FormatRow* row = RowOf(sampleSpec.format); row != nullptr) {
    const pa_sample_spec pulse{row->pulse, sampleSpec.rate,
                               static_cast<std::uint8_t>(sampleSpec.channels)};
    if (sampleSpec.channels > PA_CHANNELS_MAX || pa_sample_spec_valid(&pulse) == 0)
      return std::nullopt;
    return pulse;
  }
  return std::nullopt;
}

// The server's own layout for the count where it has one, else channels without positions.
std::optional<pa_channel_map> ChannelMap(std::uint8_t channels) {
  pa_channel_map map;
  if (pa_channel_map_init_auto(&map, channels, PA_CHANNEL_MAP_DEFAULT) != nullptr) return map;
  if (pa_channel_map_init_auto(&map, channels, PA_CHANNEL_MAP_AUX) != nullptr) return map;
  return std::nullopt;
}

} // namespace

PulseCaptureStream::PulseCaptureStream(std::string source, const SampleSpec& sampleSpec,
                                       std::shared_ptr<CaptureSink> sink,
                                       const PulseCaptureOptions& options, pa_channel_map positions)
    : source_(std::move(source)), sampleSpec_(sampleSpec), options_(options),
      sink_(std::move(sink)), positions_(positions), clock_(sampleSpec.rate, options.fragment),
      gathered_(sampleSpec.FrameBytes()), handed_(sampleSpec.FrameBytes()) {}

WaveInStatus PulseCaptureStream::Open(const std::string& source, const SampleSpec& sampleSpec,
                                      std::shared_ptr<CaptureSink> sink,
                                      const PulseCaptureOptions& options,
                                      std::unique_ptr<CaptureStream>& stream,
                                      std::optional<pa_channel_map> positions) {
  if (!PulseSpec(sampleSpec)) return WaveIn::kBadFormat;
  if (!positions) positions = ChannelMap(static_cast<std::uint8_t>(sampleSpec.channels));
  if (!positions || positions->channels != sampleSpec.channels) return WaveIn::kBadFormat;
  std::unique_ptr<PulseCaptureStream> opened(
      new PulseCaptureStream(source, sampleSpec, std::move(sink), options, *positions));
  const WaveInStatus status = opened->Connect();
  if (status == WaveIn::kOk) stream = std::move(opened);
  return status;
}

// The loop's thread ends first, so no callback runs while the stream is taken apart; nothing
// here waits for the server.
PulseCaptureStream::~PulseCaptureStream() {
  if (connection_ == nullptr) return;
  connection_->Loop().Stop();
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  connection_.reset();
}

WaveInStatus PulseCaptureStream::Connect() {
  std::string reason;
  connection_ = PulseConnection::Connect(
      options_.answerTime, [this](PulseLoop::Lock& lock) { Hand(lock); }, reason);
  if (connection_ == nullptr) return WaveIn::kError;
  PulseLoop::Lock lock = connection_->Loop().Locked();
  return Record(lock);
}

// The record stream runs from here on; what it brings before Start is dropped. (One that waits
// corked gets its first block only when an idle source next wakes, up to its latency of seconds
// after the start.)
WaveInStatus PulseCaptureStream::Record(PulseLoop::Lock& lock) {
  const pa_sample_spec sampleSpec = *PulseSpec(sampleSpec_);
  stream_ = pa_stream_new(connection_->Context(), kStreamName, &sampleSpec, &positions_);
  if (stream_ == nullptr) return WaveIn::kBadFormat;
  pa_stream_set_state_callback(stream_, &PulseCaptureStream::OnState, this);
  pa_stream_set_read_callback(stream_, &PulseCaptureStream::OnRead, this);
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
      std::chrono::duration_cast<std::chrono::microseconds>(options_.buffer).count(), &sampleSpec));
  buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(
      std::chrono::duration_cast<std::chrono::microseconds>(options_.fragment).count(),
      &sampleSpec));
  buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<std::uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
  const char* source = source_.empty() ? nullptr : source_.c_str();
  const bool settled = pa_stream_connect_record(stream_, source, &buffer, flags) == 0 &&
                       connection_->Loop().WaitUntil(lock, connection_->Deadline(), [this] {
                         const pa_stream_state_t state = pa_stream_get_state(stream_);
                         return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                       });
  ready_ = settled && pa_stream_get_state(stream_) == PA_STREAM_READY;
  if (ready_) return WaveIn::kOk;
  return settled ? Refusal() : WaveIn::kError;
}

// What the server's refusal of a stream means to the caller.
WaveInStatus PulseCaptureStream::Refusal() const {
  switch (pa_context_errno(connection_->Context())) {
  case PA_ERR_NOENTITY:
  case PA_ERR_KILLED:
    return WaveIn::kBadDeviceId;
  case PA_ERR_NOTSUPPORTED:
  case PA_ERR_INVALID:
    return WaveIn::kBadFormat;
  case PA_ERR_BUSY:
    return WaveIn::kAllocated;
  default:
    return WaveIn::kError;
  }
}

// Neither start nor stop asks the server anything: the stream runs from Open to the end, and
// what it brings while stopped is dropped as it comes. (A stream corked and uncorked again
// waits, like one started corked, for an idle source's next wake-up.) So a start's first block
// is the source's next, and neither call waits for the stream's thread.
WaveInStatus PulseCaptureStream::Start() {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  if (!ready_) return WaveIn::kError;
  running_ = true;
  clock_.Restart();
  return WaveIn::kOk;
}

void PulseCaptureStream::Stop() {
  PulseLoop::Lock lock = connection_->Loop().Locked();
  running_ = false;
  gathered_.Clear();
}

void PulseCaptureStream::OnState(pa_stream*, void* self) {
  static_cast<PulseCaptureStream*>(self)->Changed();
}

void PulseCaptureStream::OnRead(pa_stream*, std::size_t, void* self) {
  static_cast<PulseCaptureStream*>(self)->Read();
}

// A stream that was ready and is no more went away with its source or its server.
void PulseCaptureStream::Changed() {
  connection_->Loop().Notify();
  if (!ready_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return;
  ready_ = running_ = false;
  const bool serverGone = !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_->Context()));
  gathered_.Fail(std::string(serverGone ? "the PulseAudio server went away"
                                        : "the PulseAudio source went away") +
                 " (" + connection_->Error() + ")");
}

void PulseCaptureStream::Read() {
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_peek(stream_, &data, &bytes) == 0 && bytes != 0) {
    if (running_) {
      const std::uint64_t frames = bytes / sampleSpec_.FrameBytes();
      // A hole in the server's stream: frames that never came.
      if (data == nullptr) gathered_.Lose(frames);
      gathered_.Lose(clock_.Arrived(frames, LossClock::Clock::now()));
      if (data != nullptr) gathered_.Keep({static_cast<const std::byte*>(data), bytes});
    }
    pa_stream_drop(stream_);
  }
}

void PulseCaptureStream::Hand(PulseLoop::Lock& lock) {
  if (!gathered_.MoveTo(handed_)) return;
  lock.unlock();
  if (const auto complete = RowOf(sampleSpec_.format)->complete; complete != nullptr)
    complete(handed_.Bytes());
  handed_.HandTo(*sink_);
  lock.lock();
}

} // namespace corbelle::platform
