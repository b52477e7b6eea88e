#pragma once

#include "engine/TakeOptions.h"
#include "platform/system/clock/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corbelle {

// A take's options as a user gives them: the start and stop as times of day (seconds after
// midnight), the rest as they are. The times become moments only when the take starts.
struct TakePlan {
  TakeOptions take;
  std::optional<int> startAt;
  std::optional<int> stopAt;

  // The options with the start at the next coming of its time of day after now, and the stop at
  // the next coming of its own after the start.
  TakeOptions At(platform::Clock::TimePoint now) const;
  // The first moment after from when the local clock shows the time of day.
  static platform::Clock::TimePoint NextTimeOfDay(platform::Clock::TimePoint from, int secondOfDay);
  // "21:00:00" in local time.
  static std::string TimeOfDayText(platform::Clock::TimePoint at);
  // "01:30:00", with the milliseconds when there are any ("00:00:00.250").
  static std::string DurationText(double seconds);
  // "650 MB", "300 KB" or "1000 bytes": the largest of the units (steps of 1024) that counts the
  // size whole, as the sizes a user gives are.
  static std::string SizeText(std::uint64_t bytes);
};

} // namespace corbelle
