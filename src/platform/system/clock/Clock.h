#pragma once

#include <chrono>

namespace corbelle::platform {

// The wall clock a recording's timer reads: a start or stop at a time of day.
class Clock {
public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
};

} // namespace corbelle::platform
