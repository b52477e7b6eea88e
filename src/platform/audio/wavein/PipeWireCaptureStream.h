#pragma once

#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/CaptureStream.h"
#include "platform/audio/wavein/PipeWireClockGaps.h"
#include "platform/audio/wavein/SampleSpec.h"

#include <pipewire/pipewire.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// One capture stream of a PipeWire daemon, with a connection and a thread loop of its own: the
// loop's thread is the device's one thread, and every call of the sink comes from it.
//
// The sink is called with the loop's lock held, so no other thread takes that lock once the
// stream is open: Start and Stop only ask the loop (an atomic wish and an event), and the
// destructor ends the loop before it takes the stream apart.
class PipeWireCaptureStream final : public CaptureStream {
public:
  // What the stream records.
  struct Target {
    std::string object;       // a node's name; empty for the daemon's default source
    bool captureSink = false; // the object is an output, whose monitor is recorded
  };

  // Connects to the daemon and opens an inactive stream at exactly sampleSpec, then waits (a
  // bounded time) until the session manager has linked it to its source (kOk), or removed it for
  // want of one (kBadDeviceId); kError when no daemon answers in time, kBadFormat for a sampleSpec
  // no stream is opened at.
  // positions: the channels' places, a source's own for a stream of its count (see
  // PipeWireFormatOf); empty for the usual layout of the count.
  static WaveInStatus Open(const SampleSpec& sampleSpec, const Target& target,
                           std::shared_ptr<CaptureSink> sink,
                           std::unique_ptr<CaptureStream>& stream,
                           std::vector<std::uint32_t> positions = {});

  ~PipeWireCaptureStream() override;
  PipeWireCaptureStream(const PipeWireCaptureStream&) = delete;
  PipeWireCaptureStream& operator=(const PipeWireCaptureStream&) = delete;

  WaveInStatus Start() override;
  void Stop() override;

private:
  enum class Phase { Opening, Open, Refused };

  PipeWireCaptureStream(const SampleSpec& sampleSpec, std::shared_ptr<CaptureSink> sink,
                        std::vector<std::uint32_t> positions);
  WaveInStatus Connect(const Target& target);
  bool ConnectStream(const Target& target);
  WaveInStatus AwaitOpen();
  void Refuse(WaveInStatus status);
  void OpenIfLinked();

  // Called with the loop's lock held: on its thread, or on the opening one while it connects.
  static void OnStateChanged(void* self, pw_stream_state old, pw_stream_state state,
                             const char* error);
  static void OnParamChanged(void* self, std::uint32_t id, const spa_pod* param);
  static void OnProcess(void* self);
  static void OnCoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
  static void OnGlobal(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
                       std::uint32_t version, const spa_dict* props);
  static void OnWake(void* self, std::uint64_t count);
  void Process();
  void Take(const spa_buffer& buffer, const std::optional<PipeWireClockGaps::Clock>& clock);
  std::optional<PipeWireClockGaps::Clock> ClockOfLastBuffer();
  void ApplyWish();
  void Drain();
  void Fail(const std::string& reason);

  SampleSpec sampleSpec_;
  std::vector<std::uint32_t> positions_;
  std::uint32_t frameBytes_;
  std::shared_ptr<CaptureSink> sink_;

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_source* wake_ = nullptr;
  spa_hook coreListener_{};
  spa_hook streamListener_{};

  // While opening, under the loop's lock.
  Phase phase_ = Phase::Opening;
  pw_registry* registry_ = nullptr;
  spa_hook registryListener_{};
  std::vector<std::uint32_t> linkedNodes_; // the input nodes of the links seen
  WaveInStatus refusal_ = 0;

  // The loop's thread alone.
  bool active_ = false;
  PipeWireClockGaps gaps_;

  // Shared with the owner's thread.
  std::atomic<bool> wanted_{false};
  std::atomic<bool> failed_{false};
};

} // namespace corbelle::platform
