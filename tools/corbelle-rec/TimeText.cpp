/*
 * Reads the durations, sizes and times of day typed on the command line. TakeNumber and
 * TakeClockField each cut one field off the front of the text, and the three parsers look at what
 * is left to decide what may follow. A text is accepted whole or not at all: a leftover character,
 * a space or a leading sign on a duration or size gives nothing.
 */
#include "corbelle-rec/TimeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace corbelle::rec {

namespace {

// About thirty years: a limit that keeps every frame count in range.
constexpr double kLongest = 1e9;

// The unsigned decimal number text starts with; text then holds the rest.
std::optional<double> TakeNumber(std::string_view& text) {
  // from_chars would itself read "-1", "inf" and "nan"; asking for a digit or a point first keeps
  // them out.
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return std::nullopt;
  double value = 0;
  // The fixed format reads no exponent: "1e3" yields 1 and leaves "e3", which both callers refuse.
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// The whole number of at most two digits text starts with, if it is at most max.
std::optional<int> TakeClockField(std::string_view& text, int max) {
  int value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + std::min<std::size_t>(2, text.size()), value);
  // Both characters must be used up, so "09:30" is read and "9:30" is refused.
  if (ec != std::errc{} || end != text.data() + 2 || value < 0 || value > max) return std::nullopt;
  text.remove_prefix(2);
  return value;
}

double UnitSeconds(char unit) {
  switch (unit) {
  case 'h':
    return 3600;
  case 'm':
    return 60;
  // Stands for 's': ParseSeconds passes on only characters it found among its units.
  default:
    return 1;
  }
}

} // namespace

// "1h30m" adds 3600 and 1800 to 5400. A part may exceed its unit, so "90m" gives 5400 as well.
std::optional<double> ParseSeconds(std::string_view text) {
  double total = 0;
  std::string_view units = "hms"; // the units still allowed, in their order
  bool plain = true;
  while (!text.empty()) {
    const auto number = TakeNumber(text);
    if (!number) return std::nullopt;
    if (text.empty()) {
      // A number without a unit is seconds, and only alone.
      if (!plain) return std::nullopt;
      total = *number;
      break;
    }
    const auto at = units.find(text.front());
    if (at == std::string_view::npos) return std::nullopt;
    total += *number * UnitSeconds(text.front());
    // Drops this unit and the larger ones before it, so "30m1h" and "1h1h" are refused.
    units.remove_prefix(at + 1);
    text.remove_prefix(1);
    plain = false;
  }
  // Also catches the empty text, whose total is still 0.
  if (!(total > 0) || total > kLongest) return std::nullopt;
  return total;
}

std::optional<std::uint64_t> ParseBytes(std::string_view text) {
  const auto number = TakeNumber(text);
  if (!number) return std::nullopt;
  double scale = 1;
  if (!text.empty()) {
    const std::string_view prefixes = "kmg";
    const auto at =
        prefixes.find(static_cast<char>(std::tolower(static_cast<unsigned char>(text.front()))));
    if (at != std::string_view::npos) {
      // k, m and g are found at 0, 1 and 2, giving 1024 to the power 1, 2 or 3: "1.5G" is
      // 1610612736 bytes.
      scale = std::pow(1024.0, static_cast<double>(at + 1));
      text.remove_prefix(1);
      // "650MiB" and "650MB" mean the same.
      if (!text.empty() && text.front() == 'i') text.remove_prefix(1);
    }
    if (!text.empty() && (text.front() == 'B' || text.front() == 'b')) text.remove_prefix(1);
  }
  // Fractions of a byte are dropped before the test, so "0.5" is refused. The upper limit of 1e18
  // fits in 64 bits, which the cast relies on.
  const double bytes = std::floor(*number * scale);
  if (!text.empty() || !(bytes >= 1) || bytes > kLongest * 1e9) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

// Gives seconds since midnight, 0 to 86399: "21:00" is 75600, while "24:00" is refused.
std::optional<int> ParseTimeOfDay(std::string_view text) {
  const auto hours = TakeClockField(text, 23);
  if (!hours || text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const auto minutes = TakeClockField(text, 59);
  if (!minutes) return std::nullopt;
  int seconds = 0;
  if (!text.empty()) {
    if (text.front() != ':') return std::nullopt;
    text.remove_prefix(1);
    const auto field = TakeClockField(text, 59);
    if (!field || !text.empty()) return std::nullopt;
    seconds = *field;
  }
  return *hours * 3600 + *minutes * 60 + seconds;
}

} // namespace corbelle::rec
