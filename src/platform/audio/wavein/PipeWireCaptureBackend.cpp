#include "platform/audio/wavein/PipeWireCaptureBackend.h"

#include "platform/audio/wavein/PipeWireCaptureStream.h"
#include "platform/audio/wavein/PipeWireCore.h"

#include <pipewire/pipewire.h>

#include <chrono>
#include <mutex>

namespace corbelle::platform {

namespace {

// How long a scan waits for the daemon's answer: a socket whose daemon hangs accepts the
// connection and never replies.
constexpr auto kAnswerLimit = std::chrono::seconds(1);
// The one device's identity: the daemon, whichever source it records.
constexpr const char* kIdentity = "server";

struct RoundTrip {
  int seq = 0;
  bool done = false;
  bool failed = false;
};

void WaitForAnswer(pw_loop* loop, const RoundTrip& trip) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
  pw_loop_enter(loop);
  while (!trip.done && !trip.failed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pw_loop_iterate(loop, static_cast<int>(left.count()));
  }
  pw_loop_leave(loop);
}

// Whether a PipeWire daemon answers a round trip on the socket libpipewire finds (from
// PIPEWIRE_REMOTE, PIPEWIRE_RUNTIME_DIR or XDG_RUNTIME_DIR).
bool DaemonAnswers() {
  static const pw_core_events events = [] {
    pw_core_events table{};
    table.version = PW_VERSION_CORE_EVENTS;
    table.done = [](void* data, std::uint32_t id, int seq) {
      auto& trip = *static_cast<RoundTrip*>(data);
      if (id == PW_ID_CORE && seq == trip.seq) trip.done = true;
    };
    table.error = [](void* data, std::uint32_t id, int, int, const char*) {
      if (id == PW_ID_CORE) static_cast<RoundTrip*>(data)->failed = true;
    };
    return table;
  }();
  pw_loop* loop = pw_loop_new(nullptr);
  if (loop == nullptr) return false;
  pw_context* context = pw_context_new(loop, nullptr, 0);
  pw_core* core = context != nullptr ? pw_context_connect(context, nullptr, 0) : nullptr;
  RoundTrip trip;
  if (core != nullptr) {
    spa_hook listener{};
    AddCoreListener(core, &listener, &events, &trip);
    trip.seq = SyncCore(core);
    WaitForAnswer(loop, trip);
    spa_hook_remove(&listener);
    pw_core_disconnect(core);
  }
  if (context != nullptr) pw_context_destroy(context);
  pw_loop_destroy(loop);
  return trip.done;
}

} // namespace

PipeWireCaptureBackend::PipeWireCaptureBackend(std::shared_ptr<ServerSource> source)
    : source_(std::move(source)) {}

bool PipeWireCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string& reason) {
  InitPipeWire();
  if (!DaemonAnswers()) {
    reason = "no PipeWire daemon answers";
    return false;
  }
  CaptureDevice device;
  device.name = "PipeWire";
  device.identity = kIdentity;
  device.kind = CaptureDeviceKind::Server;
  device.channels = 2;
  devices.push_back(std::move(device));
  return true;
}

WaveInStatus PipeWireCaptureBackend::Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                                          std::shared_ptr<CaptureSink> sink,
                                          std::unique_ptr<CaptureStream>& stream) {
  if (device.identity != kIdentity) return WaveIn::kBadDeviceId;
  InitPipeWire();
  const ServerSource::Choice choice = source_ ? source_->Get() : ServerSource::Choice{};
  // A monitor is recorded from its output's node, which the daemon names as the output.
  const PipeWireCaptureStream::Target target =
      choice.monitorOf.empty() ? PipeWireCaptureStream::Target{choice.name, false}
                               : PipeWireCaptureStream::Target{choice.monitorOf, true};
  return PipeWireCaptureStream::Open(sampleSpec, target, std::move(sink), stream);
}

std::string PipeWireCaptureBackend::LibraryVersion() { return pw_get_library_version(); }

} // namespace corbelle::platform
