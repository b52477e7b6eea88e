#pragma once

#include "platform/audio/wavein/CaptureBatch.h"
#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/CaptureStream.h"
#include "platform/audio/wavein/LossClock.h"
#include "platform/audio/wavein/PulseConnection.h"
#include "platform/audio/wavein/SampleSpec.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <pulse/channelmap.h>

struct pa_stream;

namespace corbelle::platform {

// How a PulseAudio record stream is asked for; tests make the buffer small.
struct PulseCaptureOptions {
  // The longest any call waits for the server.
  std::chrono::milliseconds answerTime{2000};
  // The longest block the server sends at a time, and the source's latency asked for: the
  // stream's thread wakes about that often (more often while another client asks for less).
  std::chrono::milliseconds fragment{100};
  // What the server holds for a client that does not read (it caps this at 4 MiB).
  std::chrono::milliseconds buffer{4000};
};

// A record stream of the PulseAudio server (or PipeWire's server that speaks its protocol) from
// one source, at exactly the format asked for, on a connection and a loop thread of its own.
// It records the source without making it the server's default, and never follows it elsewhere:
// a source that goes away ends the stream with a failure. The frames the server dropped while
// the stream did not read are found by the clock (LossClock) and said where they are missing.
class PulseCaptureStream final : public CaptureStream {
public:
  // source: the server's name of the source; empty for its default source. positions: the
  // channels' places, the source's own for a stream of its count; none for the server's usual
  // layout of the count.
  static WaveInStatus Open(const std::string& source, const SampleSpec& sampleSpec,
                           std::shared_ptr<CaptureSink> sink, const PulseCaptureOptions& options,
                           std::unique_ptr<CaptureStream>& stream,
                           std::optional<pa_channel_map> positions = std::nullopt);
  ~PulseCaptureStream() override;
  PulseCaptureStream(const PulseCaptureStream&) = delete;
  PulseCaptureStream& operator=(const PulseCaptureStream&) = delete;

  WaveInStatus Start() override;
  void Stop() override;

private:
  PulseCaptureStream(std::string source, const SampleSpec& sampleSpec,
                     std::shared_ptr<CaptureSink> sink, const PulseCaptureOptions& options,
                     pa_channel_map positions);
  WaveInStatus Connect();
  WaveInStatus Record(PulseLoop::Lock& lock);
  WaveInStatus Refusal() const;
  static void OnState(pa_stream* stream, void* self);
  static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
  void Changed();
  void Read();
  void Hand(PulseLoop::Lock& lock);

  std::string source_;
  SampleSpec sampleSpec_;
  PulseCaptureOptions options_;
  std::shared_ptr<CaptureSink> sink_;
  pa_channel_map positions_;
  // Under the loop's lock:
  bool ready_ = false;
  bool running_ = false;
  LossClock clock_;
  CaptureBatch gathered_;
  // The loop's thread alone:
  CaptureBatch handed_;
  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_ = nullptr;
};

} // namespace corbelle::platform
