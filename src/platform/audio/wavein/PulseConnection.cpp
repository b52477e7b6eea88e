/*
 * Keeps a server connection on a loop that runs in its own thread, and lets other threads wait for
 * it. The waiting thread holds the loop's lock and sleeps on the loop's condition; libpulse's
 * callbacks on the loop thread do no more than wake it to look at the state again. Connecting and
 * awaiting an operation both work this way.
 */
#include "platform/audio/wavein/PulseConnection.h"

#include "platform/audio/wavein/PulseClient.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>

namespace corbelle::platform {

namespace {

void OnChange(pa_context*, void* loop) { static_cast<PulseLoop*>(loop)->Notify(); }

void OnOperation(pa_operation*, void* loop) { static_cast<PulseLoop*>(loop)->Notify(); }

} // namespace

PulseConnection::PulseConnection(std::chrono::milliseconds answerTime, PulseLoop::Idle idle)
    : answerTime_(answerTime), loop_(std::move(idle)) {}

std::unique_ptr<PulseConnection> PulseConnection::Connect(std::chrono::milliseconds answerTime,
                                                          PulseLoop::Idle idle,
                                                          std::string& reason) {
  std::unique_ptr<PulseConnection> connection(new PulseConnection(answerTime, std::move(idle)));
  if (!connection->Open(reason)) return nullptr;
  return connection;
}

PulseConnection::~PulseConnection() {
  // Joining the thread first means that no callback runs beside the calls below, which therefore
  // take no lock. Stop takes the loop's lock itself, so the destroying thread must not hold it.
  loop_.Stop();
  if (context_ == nullptr) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
}

bool PulseConnection::Open(std::string& reason) {
  PulseLoop::Lock lock = loop_.Locked();
  context_ = pa_context_new(loop_.Api(), PulseClient::kClientName);
  if (context_ == nullptr) {
    reason = PulseClient::NoClient();
    return false;
  }
  pa_context_set_state_callback(context_, &OnChange, &loop_);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    reason = PulseClient::NoAnswer(Error());
    return false;
  }
  // A failed context counts as settled too, so a refusal ends the wait at once instead of at the
  // answer time. The state is read again afterwards to tell the two apart.
  const auto settled = [this] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  if (!loop_.WaitUntil(lock, Deadline(), settled)) {
    reason = PulseClient::NoAnswerWithin(answerTime_);
    return false;
  }
  if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
    reason = PulseClient::NoAnswer(Error());
    return false;
  }
  return true;
}

bool PulseConnection::Await(PulseLoop::Lock& lock, pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_set_state_callback(operation, &OnOperation, &loop_);
  const bool done = loop_.WaitUntil(lock, Deadline(), [operation] {
    return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
  });
  if (!done) pa_operation_cancel(operation);
  // The wait also ends for an operation that was cancelled, for instance by a lost connection, so
  // only the DONE state counts as finished.
  const bool finished = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_set_state_callback(operation, nullptr, nullptr);
  pa_operation_unref(operation);
  return finished;
}

std::string PulseConnection::Error() const { return pa_strerror(pa_context_errno(context_)); }

} // namespace corbelle::platform
