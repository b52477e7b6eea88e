#pragma once

#include "platform/system/clock/Clock.h"

namespace corbelle::platform {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
  TimePoint Now() const override { return now_; }
  void Set(TimePoint now) { now_ = now; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
  TimePoint now_{};
};

} // namespace corbelle::platform
