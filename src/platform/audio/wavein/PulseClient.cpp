/*
 * Connects to the PulseAudio server and turns a libpulse main loop by hand, so its callbacks run
 * on the calling thread and need no lock. Connecting and awaiting an operation both repeat single
 * turns until the state they watch changes or a deadline passes. Taking in what has arrived turns
 * the loop without waiting, then tells whether the connection still stands.
 */
#include "platform/audio/wavein/PulseClient.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <algorithm>

namespace corbelle::platform {

namespace {

// A server that talks without pause is left for the next turn after these.
constexpr int kTakeInTurns = 64;

} // namespace

std::string PulseClient::NoClient() { return "no PulseAudio client can be made"; }

std::string PulseClient::NoAnswer(const std::string& error) {
  return "no PulseAudio server answers: " + error;
}

std::string PulseClient::NoAnswerWithin(std::chrono::milliseconds answerTime) {
  return "no PulseAudio server answers within " + std::to_string(answerTime.count()) + " ms";
}

std::unique_ptr<PulseClient> PulseClient::Connect(std::chrono::milliseconds answerTime,
                                                  std::string& reason) {
  std::unique_ptr<PulseClient> client(new PulseClient(answerTime));
  // On failure the destructor frees whatever Open had made by then, so Open cleans up nothing
  // itself.
  if (!client->Open(reason)) return nullptr;
  return client;
}

PulseClient::~PulseClient() {
  if (context_ != nullptr) {
    // The context goes before the loop, because it was made on the loop's API.
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_mainloop_free(loop_);
}

bool PulseClient::Open(std::string& reason) {
  loop_ = pa_mainloop_new();
  context_ = loop_ != nullptr ? pa_context_new(pa_mainloop_get_api(loop_), kClientName) : nullptr;
  if (context_ == nullptr) {
    reason = NoClient();
    return false;
  }
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    reason = NoAnswer(pa_strerror(pa_context_errno(context_)));
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + answerTime_;
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      reason = NoAnswer(pa_strerror(pa_context_errno(context_)));
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline || !Turn(deadline)) {
      reason = NoAnswerWithin(answerTime_);
      return false;
    }
  }
}

bool PulseClient::Turn(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      deadline - std::chrono::steady_clock::now());
  // The clamp keeps the value within an int and above zero, since libpulse takes a negative
  // timeout as a wait without end. With 2.5 s left this turn waits 1 s at most, and the caller's
  // loop comes round again.
  const auto wait = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1'000'000));
  return pa_mainloop_prepare(loop_, wait) >= 0 && pa_mainloop_poll(loop_) >= 0 &&
         pa_mainloop_dispatch(loop_) >= 0;
}

bool PulseClient::Await(pa_operation* operation) {
  if (operation == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + answerTime_;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
         std::chrono::steady_clock::now() < deadline && Turn(deadline)) {
  }
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  // Cancelling makes sure the callback is not called later, when the data it points to may be
  // gone.
  if (!done) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return done;
}

bool PulseClient::TakeIn() {
  for (int turn = 0; turn < kTakeInTurns; ++turn) {
    const int dispatched = pa_mainloop_iterate(loop_, 0, nullptr);
    if (dispatched < 0) return false;
    // Zero dispatched means nothing is pending, so the remaining turns are not needed.
    if (dispatched == 0) break;
  }
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

} // namespace corbelle::platform
