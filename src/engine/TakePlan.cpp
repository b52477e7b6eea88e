#include "engine/TakePlan.h"

#include <ctime>

namespace corbelle {

TakeOptions TakePlan::At(platform::Clock::TimePoint now) const {
  TakeOptions options = take;
  if (startAt) options.startAt = NextTimeOfDay(now, *startAt);
  if (stopAt) options.stopAt = NextTimeOfDay(options.startAt.value_or(now), *stopAt);
  return options;
}

platform::Clock::TimePoint TakePlan::NextTimeOfDay(platform::Clock::TimePoint from,
                                                   int secondOfDay) {
  const std::time_t t = std::chrono::system_clock::to_time_t(from);
  std::tm day{};
  localtime_r(&t, &day);
  day.tm_hour = secondOfDay / 3600;
  day.tm_min = secondOfDay / 60 % 60;
  day.tm_sec = secondOfDay % 60;
  day.tm_isdst = -1;
  auto at = std::chrono::system_clock::from_time_t(std::mktime(&day));
  while (at <= from) {
    ++day.tm_mday; // mktime brings the date back into range
    day.tm_isdst = -1;
    at = std::chrono::system_clock::from_time_t(std::mktime(&day));
  }
  return at;
}

} // namespace corbelle
