#pragma once

#include "platform/system/signals/StopSignals.h"

namespace corbelle::platform {

// Hands a test's requests to the handler at once, as the event loop would on its next turn.
class FakeStopSignals final : public StopSignals {
public:
  bool Watch(Handler handler) override {
    handler_ = std::move(handler);
    return !refuse_;
  }
  // Makes the next Watch fail, as when the system refuses the pipe.
  void RefuseWatch() { refuse_ = true; }
  bool Watched() const { return static_cast<bool>(handler_); }
  bool Requested() const override { return requested_; }
  void Raise(Kind kind) {
    if (kind != Kind::Mark) requested_ = true;
    if (handler_) handler_(kind);
  }

private:
  Handler handler_;
  bool refuse_ = false;
  bool requested_ = false;
};

} // namespace corbelle::platform
