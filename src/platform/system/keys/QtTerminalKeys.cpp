/*
 * Switches a terminal to key-by-key input and passes what arrives to the handler, from a notifier
 * on the event loop until destruction.
 */
#include "platform/system/keys/QtTerminalKeys.h"

#include <QSocketNotifier>

#include <termios.h>
#include <unistd.h>

namespace corbelle::platform {

QtTerminalKeys::QtTerminalKeys(int fd) : fd_(fd) {}

QtTerminalKeys::~QtTerminalKeys() {
  notifier_.reset();
  if (saved_) ::tcsetattr(fd_, TCSANOW, saved_.get());
}

bool QtTerminalKeys::Watch(Handler handler) {
  handler_ = std::move(handler);
  // A repeated call only swaps the handler; saving again would record the changed mode as the
  // original.
  if (notifier_) return true;
  termios mode{};
  if (::isatty(fd_) != 1 || ::tcgetattr(fd_, &mode) != 0) return false;
  saved_ = std::make_unique<termios>(mode);
  // Each key as it comes, unseen; ISIG stays, so Ctrl+C is still SIGINT.
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &mode) != 0) {
    // Nothing was switched, so the destructor has nothing to restore.
    saved_.reset();
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
  return true;
}

void QtTerminalKeys::Read() {
  // Bytes beyond 16 stay readable and activate the notifier again.
  char keys[16];
  const auto got = ::read(fd_, keys, sizeof keys);
  // The terminal closed: nothing more comes from it.
  if (got <= 0) {
    // At end of file the descriptor stays readable, so an enabled notifier would fire without end.
    notifier_->setEnabled(false);
    return;
  }
  for (ssize_t i = 0; i < got; ++i)
    if (handler_) handler_(keys[i]);
}

} // namespace corbelle::platform
