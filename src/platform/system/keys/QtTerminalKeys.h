#pragma once

#include "platform/system/keys/TerminalKeys.h"

#include <memory>

class QSocketNotifier;
struct termios;

namespace corbelle::platform {

// Standard input switched out of its line mode and its echo (termios), read by a socket
// notifier on Qt's event loop; its mode put back when this ends. Needs a QCoreApplication.
class QtTerminalKeys final : public TerminalKeys {
public:
  explicit QtTerminalKeys(int fd = 0);
  ~QtTerminalKeys() override;
  QtTerminalKeys(const QtTerminalKeys&) = delete;
  QtTerminalKeys& operator=(const QtTerminalKeys&) = delete;

  bool Watch(Handler handler) override;

private:
  void Read();

  int fd_;
  Handler handler_;
  std::unique_ptr<termios> saved_; // the terminal's mode before the watch
  std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace corbelle::platform
