/*
 * The Clock that follows real time, where FakeClock waits to be moved.
 */
#pragma once

#include "platform/system/clock/Clock.h"

namespace corbelle::platform {

class SystemClock final : public Clock {
public:
  TimePoint Now() const override;
};

} // namespace corbelle::platform
