#pragma once

#include <chrono>
#include <memory>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

namespace corbelle::platform {

// A connection to the PulseAudio server (or to PipeWire's server that speaks its protocol) on a
// plain libpulse loop that only the caller's thread turns, while it waits for an answer: for
// questions asked and answered on one thread, with no thread of its own to start, wake and join.
// Every wait ends at the answer time. One thread at a time.
class PulseClient {
public:
  // What the server calls this program's connections.
  static constexpr const char* kClientName = "Corbelle";

  // Connects without starting a server; null, with the reason, when none answers in time.
  static std::unique_ptr<PulseClient> Connect(std::chrono::milliseconds answerTime,
                                              std::string& reason);
  // The reasons of a failed connection, shared with the stream's connection.
  static std::string NoClient();
  static std::string NoAnswer(const std::string& error);
  static std::string NoAnswerWithin(std::chrono::milliseconds answerTime);

  ~PulseClient();
  PulseClient(const PulseClient&) = delete;
  PulseClient& operator=(const PulseClient&) = delete;

  pa_context* Context() const { return context_; }
  // Waits for the operation until it finishes or the answer time is up, and lets go of it.
  // False when it did not finish (or is null).
  bool Await(pa_operation* operation);
  // Runs what the server has sent since (its callbacks among it) without waiting; true while
  // the connection stands.
  bool TakeIn();

private:
  explicit PulseClient(std::chrono::milliseconds answerTime) : answerTime_(answerTime) {}
  bool Open(std::string& reason);
  // One turn of the loop, waiting until the deadline at most; false when the loop failed.
  bool Turn(std::chrono::steady_clock::time_point deadline);

  std::chrono::milliseconds answerTime_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

} // namespace corbelle::platform
