#pragma once

#include "platform/system/keys/TerminalKeys.h"

namespace corbelle::platform {

// Hands a test's keys to the handler at once, as the event loop would on its next turn.
class FakeTerminalKeys final : public TerminalKeys {
public:
  explicit FakeTerminalKeys(bool terminal = true) : terminal_(terminal) {}
  bool Watch(Handler handler) override {
    if (!terminal_) return false;
    handler_ = std::move(handler);
    return true;
  }
  void Press(char key) {
    if (handler_) handler_(key);
  }

private:
  bool terminal_;
  Handler handler_;
};

} // namespace corbelle::platform
