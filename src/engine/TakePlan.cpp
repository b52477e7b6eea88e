/*
 * Turns a plan's times of day into moments on the local clock, and writes moments, lengths and
 * sizes as text.
 */
#include "engine/TakePlan.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace corbelle {

TakeOptions TakePlan::At(platform::Clock::TimePoint now) const {
  TakeOptions options = take;
  if (startAt) options.startAt = NextTimeOfDay(now, *startAt);
  // Counted from the start, not from now: at 20:00, a start of 21:00 and a stop of 06:00 end the
  // take the next morning.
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
  // A time equal to from counts as past, so the same start and stop time lie a day apart.
  while (at <= from) {
    ++day.tm_mday; // mktime brings the date back into range
    // mktime filled the flag in for the day before; left so, a summer time change overnight would
    // shift the hour.
    day.tm_isdst = -1;
    at = std::chrono::system_clock::from_time_t(std::mktime(&day));
  }
  return at;
}

std::string TakePlan::TimeOfDayText(platform::Clock::TimePoint at) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string TakePlan::DurationText(double seconds) {
  // Rounded once, before splitting, so the carry is right: 59.9996 seconds become 60000 ms and
  // read 00:01:00.
  const long long ms = std::llround(seconds * 1000);
  const long long s = ms / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  std::string duration = text;
  if (ms % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", ms % 1000);
    duration += text;
  }
  return duration;
}

std::string TakePlan::SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kKilo = 1024;
  // Zero divides evenly by everything, so it is kept out and reads "0 bytes"; 1536 KB is no whole
  // MB and stays in KB.
  if (bytes > 0 && bytes % (kKilo * kKilo) == 0)
    return std::to_string(bytes / kKilo / kKilo) + " MB";
  if (bytes > 0 && bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
  return std::to_string(bytes) + " bytes";
}

} // namespace corbelle
