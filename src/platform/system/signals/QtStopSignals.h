#pragma once

#include "platform/system/signals/StopSignals.h"

#include <memory>

class QSocketNotifier;

namespace corbelle::platform {

// The self-pipe: the signal handler only writes the signal's number into a pipe, which is safe
// in a signal handler and from any thread that takes the signal (a capture thread as well), and
// a socket notifier on Qt's event loop reads it and calls the handler. Needs a QCoreApplication;
// one instance per program, since the handler it installs is the process's.
class QtStopSignals final : public StopSignals {
public:
  QtStopSignals();
  ~QtStopSignals() override;
  QtStopSignals(const QtStopSignals&) = delete;
  QtStopSignals& operator=(const QtStopSignals&) = delete;

  bool Watch(Handler handler) override;
  bool Requested() const override;

private:
  void Drain();

  Handler handler_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace corbelle::platform
