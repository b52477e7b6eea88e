#pragma once

#include <functional>

namespace corbelle::platform {

// The requests to stop that reach a program from outside: Ctrl+C on its terminal (SIGINT), a
// plain kill or a shutdown (SIGTERM), a closed terminal or ssh session (SIGHUP); and the one
// request that is no stop, a marker in the take (SIGUSR1), which a script or a key binding sends
// with "kill -USR1". Watch replaces
// their default action, which ends the program at once, by a call of the handler on the thread
// that runs the event loop, one call per request, never inside a signal handler; so a request
// that arrives while the handler runs waits for the next turn of the loop.
class StopSignals {
public:
  enum class Kind { Interrupt, Terminate, HangUp, Mark };
  using Handler = std::function<void(Kind kind)>;

  virtual ~StopSignals() = default;
  // False when the requests cannot be caught; their default action then stays.
  virtual bool Watch(Handler handler) = 0;
  // Whether a request to stop has come since Watch, handed on or not yet: what a wait outside the
  // event loop (a pipe no program reads) checks to end itself.
  virtual bool Requested() const = 0;
};

// The name a user knows the request by ("SIGINT").
constexpr const char* StopSignalName(StopSignals::Kind kind) {
  switch (kind) {
  case StopSignals::Kind::Interrupt:
    return "SIGINT";
  case StopSignals::Kind::Terminate:
    return "SIGTERM";
  case StopSignals::Kind::HangUp:
    return "SIGHUP";
  case StopSignals::Kind::Mark:
    return "SIGUSR1";
  }
  return "?";
}

} // namespace corbelle::platform
