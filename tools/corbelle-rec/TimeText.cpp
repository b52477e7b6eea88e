#include "corbelle-rec/TimeText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace corbelle::rec {

namespace {

// About thirty years: a limit that keeps every frame count in range.
constexpr double kLongest = 1e9;

// The unsigned decimal number text starts with; text then holds the rest.
std::optional<double> TakeNumber(std::string_view& text) {
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

double UnitSeconds(char unit) {
  switch (unit) {
  case 'h':
    return 3600;
  case 'm':
    return 60;
  default:
    return 1;
  }
}

} // namespace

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
    units.remove_prefix(at + 1);
    text.remove_prefix(1);
    plain = false;
  }
  if (!(total > 0) || total > kLongest) return std::nullopt;
  return total;
}

} // namespace corbelle::rec
