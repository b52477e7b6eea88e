/*
 * Turns a numeric range into its wording and reads option text against it. Text and Expected share
 * one number format, and Read either returns a value that meets every condition or nothing,
 * without saying which one failed.
 */
#include "options/OptionRange.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corbelle::options {

namespace {

// %g drops trailing zeros and keeps six significant digits: 0.9 stays "0.9", 96000 stays "96000".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

} // namespace

std::string OptionRange::Text() const {
  std::string text = Number(min) + " to " + Number(max);
  if (*unit != '\0') text += std::string(" ") + unit;
  return text;
}

std::string OptionRange::Expected() const {
  return std::string(whole ? "a whole number" : "a number") + " from " + Text();
}

std::optional<double> OptionRange::Read(std::string_view text) const {
  // from_chars takes no leading '+', so one is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr must reach the end, so "10ms" is refused although it starts with a number; a lone "+" is
  // empty by now.
  if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  // Written as "inside" so that nothing unordered slips through.
  if (!(value >= min && value <= max)) return std::nullopt;
  // The value counts, not the spelling: "2.0" and "1e3" pass as whole, "2.5" does not.
  if (whole && value != std::trunc(value)) return std::nullopt;
  return value;
}

} // namespace corbelle::options
