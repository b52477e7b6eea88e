#pragma once

#include "platform/audio/wavein/PulseLoop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct pa_context;
struct pa_operation;

namespace corbelle::platform {

// A connection to the PulseAudio server (or to PipeWire's server that speaks its protocol) on a
// loop of its own. Every wait on the server ends at the answer time, so a server that is gone or
// stopped never holds its caller for longer.
class PulseConnection {
public:
  // Connects without starting a server; null, with the reason, when none answers in time.
  static std::unique_ptr<PulseConnection> Connect(std::chrono::milliseconds answerTime,
                                                  PulseLoop::Idle idle, std::string& reason);
  // Ends the loop's thread, then the connection; it waits for nothing of the server.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  pa_context* Context() const { return context_; }
  PulseLoop& Loop() { return loop_; }
  PulseLoop::Clock::time_point Deadline() const { return PulseLoop::Clock::now() + answerTime_; }
  // With the loop's lock held: waits for the operation until the answer time is up, and lets
  // go of it. False when it did not finish (or is null).
  bool Await(PulseLoop::Lock& lock, pa_operation* operation);
  // The server's text for the last failure on this connection.
  std::string Error() const;

private:
  PulseConnection(std::chrono::milliseconds answerTime, PulseLoop::Idle idle);
  bool Open(std::string& reason);

  std::chrono::milliseconds answerTime_;
  PulseLoop loop_;
  pa_context* context_ = nullptr;
};

} // namespace corbelle::platform
