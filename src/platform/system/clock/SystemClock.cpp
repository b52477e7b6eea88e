/*
 * Reads the wall clock, which can jump when the system's time is set.
 */
#include "platform/system/clock/SystemClock.h"

namespace corbelle::platform {

Clock::TimePoint SystemClock::Now() const { return std::chrono::system_clock::now(); }

} // namespace corbelle::platform
