#pragma once

#include <chrono>
#include <ctime>

namespace corbelle::test {

// That date and time on the local clock, daylight saving time left for mktime to find.
inline std::tm LocalDate(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return local;
}

// The moment the local clock shows that date and time, for the tests of times of day.
inline std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour,
                                                       int minute, int second = 0) {
  std::tm local = LocalDate(year, month, day, hour, minute, second);
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

} // namespace corbelle::test
