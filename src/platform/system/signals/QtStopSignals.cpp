#include "platform/system/signals/QtStopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corbelle::platform {

namespace {

constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGUSR1};

// The write end for the handler, and whether it has run; a signal handler can reach nothing but
// globals.
std::atomic<int> gWriteEnd{-1};
std::atomic<bool> gRequested{false};

extern "C" void WriteSignal(int number) {
  const int saved = errno;
  if (number != SIGUSR1) gRequested.store(true);
  const auto byte = static_cast<unsigned char>(number);
  // A full pipe holds requests enough; the one lost changes nothing.
  [[maybe_unused]] const auto written = ::write(gWriteEnd.load(), &byte, 1);
  errno = saved;
}

StopSignals::Kind KindOf(unsigned char number) {
  switch (number) {
  case SIGTERM:
    return StopSignals::Kind::Terminate;
  case SIGHUP:
    return StopSignals::Kind::HangUp;
  case SIGUSR1:
    return StopSignals::Kind::Mark;
  default:
    return StopSignals::Kind::Interrupt;
  }
}

} // namespace

QtStopSignals::QtStopSignals() = default;

QtStopSignals::~QtStopSignals() {
  if (pipe_[0] < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (const int number : kSignals)
    ::sigaction(number, &action, nullptr);
  notifier_.reset();
  gWriteEnd.store(-1);
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

bool QtStopSignals::Watch(Handler handler) {
  handler_ = std::move(handler);
  if (pipe_[0] >= 0) return true;
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return false;
  }
  gWriteEnd.store(pipe_[1]);
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  // A system call the signal interrupts goes on, so no read or write elsewhere sees EINTR.
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals)
    if (::sigaction(number, &action, nullptr) != 0) return false;
  return true;
}

bool QtStopSignals::Requested() const { return pipe_[0] >= 0 && gRequested.load(); }

// Each request is handed on by itself, in the order they came.
void QtStopSignals::Drain() {
  unsigned char numbers[16];
  for (;;) {
    const auto got = ::read(pipe_[0], numbers, sizeof numbers);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i)
      if (handler_) handler_(KindOf(numbers[i]));
  }
}

} // namespace corbelle::platform
