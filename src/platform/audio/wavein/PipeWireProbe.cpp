#include "platform/audio/wavein/PipeWireProbe.h"

#include "platform/audio/wavein/PipeWireCore.h"

#include <pipewire/pipewire.h>

#include <chrono>

namespace corbelle::platform {

namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(1);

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

} // namespace

PipeWireProbe::~PipeWireProbe() {
  if (context_ != nullptr) pw_context_destroy(context_);
  if (loop_ != nullptr) pw_loop_destroy(loop_);
}

bool PipeWireProbe::Built() {
  if (context_ != nullptr) return true;
  if (loop_ == nullptr) loop_ = pw_loop_new(nullptr);
  if (loop_ != nullptr) context_ = pw_context_new(loop_, nullptr, 0);
  return context_ != nullptr;
}

bool PipeWireProbe::DaemonAnswers() {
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
  if (!Built()) return false;
  pw_core* core = pw_context_connect(context_, nullptr, 0);
  if (core == nullptr) return false;
  RoundTrip trip;
  spa_hook listener{};
  AddCoreListener(core, &listener, &events, &trip);
  trip.seq = SyncCore(core);
  WaitForAnswer(loop_, trip);
  spa_hook_remove(&listener);
  pw_core_disconnect(core);
  return trip.done;
}

} // namespace corbelle::platform
