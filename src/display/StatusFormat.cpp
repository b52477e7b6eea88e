/*
 * Turns measured values into the short texts shown to the user, with no state between calls. Sizes
 * are matched to a unit, divided by it and passed through ApplyPattern, which lets to_chars round
 * and then trims or pads the digits. Times and losses are first rounded to whole seconds or
 * tenths, so the later steps work on whole numbers. FormatDropouts reuses the text of FormatLost,
 * so the wording of the two must change together.
 */
#include "display/StatusFormat.h"

#include "common/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace corbelle {

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = kKilo * kKilo;
constexpr double kGiga = kMega * kKilo;

std::string Chars(double value, std::chars_format format, int precision) {
  char buffer[64];
  // to_chars ignores the locale, which the GUI library sets from the environment.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return std::string(buffer, result.ptr);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, so a
// whole size has no decimal mark: 512.0 gives "512".
std::string PlainNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Digit placeholders as the size patterns use them: the decimals are rounded ties to even.
std::string ApplyPattern(double value, std::string_view pattern) {
  const auto dot = pattern.find('.');
  const std::string_view whole = pattern.substr(0, dot);
  const std::string_view decimals = dot == std::string_view::npos ? "" : pattern.substr(dot + 1);
  const auto minWhole = std::count(whole.begin(), whole.end(), '0');
  const auto minDecimals = std::count(decimals.begin(), decimals.end(), '0');
  const auto maxDecimals = minDecimals + std::count(decimals.begin(), decimals.end(), '#');

  // Rounds to the most decimals the pattern allows; the loop below then drops zeros only '#' asked
  // for. With "0.0#", 1.5 becomes "1.50" and then "1.5".
  std::string text = Chars(value, std::chars_format::fixed, static_cast<int>(maxDecimals));
  const auto point = text.find('.');
  std::string digits = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  while (static_cast<std::ptrdiff_t>(fraction.size()) > minDecimals && fraction.back() == '0')
    fraction.pop_back();
  if (digits == "0" && minWhole == 0) digits.clear();
  if (static_cast<std::ptrdiff_t>(digits.size()) < minWhole)
    digits.insert(0, static_cast<std::size_t>(minWhole) - digits.size(), '0');
  return dot == std::string_view::npos ? digits : digits + "." + fraction;
}

std::string Scaled(double size, double unit, std::string_view pattern, std::string_view fallback,
                   const char* suffix) {
  return ApplyPattern(size / unit, pattern.empty() ? fallback : pattern) + suffix;
}

} // namespace

std::string FormatTime(std::int32_t milliseconds) {
  // Rounding comes before the split into minutes, so a carry reaches them: 59600 ms is 60 s and
  // gives "1:00", not "0:60".
  const std::int64_t seconds = RoundHalfEven(milliseconds / 1000.0);
  char rest[8];
  std::snprintf(rest, sizeof rest, "%02d", static_cast<int>(seconds % 60));
  return std::to_string(seconds / 60) + ":" + rest;
}

std::string FormatBytes(double size, std::string_view pattern) {
  if (size >= 0 && size <= kKilo - 1) return PlainNumber(size) + " bytes";
  // The bounds leave no gap between whole sizes: 1023 is still bytes, 1024 gives "1 KB" and
  // 1048575 gives "1024 KB". Ties go to even, so 2560 (2.5 KB) gives "2 KB".
  if (size >= kKilo && size <= kMega - 1) return Scaled(size, kKilo, pattern, "###0", " KB");
  if (size >= kMega && size <= kGiga - 1) return Scaled(size, kMega, pattern, "###0.0", " MB");
  if (size > kGiga - 1) return Scaled(size, kGiga, pattern, "###0.0", " GB");
  return {};
}

std::string FormatLost(std::uint64_t frames, std::int32_t rate) {
  if (frames == 0 || rate <= 0) return {};
  // Counts whole tenths so that a loss rounding to none can be told apart: at 44100, 13230 frames
  // give 3 ("0.3 s"), while 2205 give 0.5, which rounds to 0.
  const std::int64_t tenths = RoundHalfEven(static_cast<double>(frames) / rate * 10);
  if (tenths == 0) return "Lost: < 0.1 s";
  return "Lost: " + Chars(static_cast<double>(tenths) / 10.0, std::chars_format::fixed, 1) + " s";
}

std::string FormatMarkers(int markers) {
  if (markers <= 0) return {};
  return std::to_string(markers) + (markers == 1 ? " marker" : " markers");
}

std::string FormatDropouts(int dropouts, std::uint64_t frames, std::int32_t rate) {
  if (dropouts <= 0) return {};
  const std::string lost = FormatLost(frames, rate);
  // Cuts off "Lost:" at the first space, so that prefix must hold no other space. With an unknown
  // rate only the count remains.
  return std::to_string(dropouts) + (dropouts == 1 ? " dropout" : " dropouts") +
         (lost.empty() ? "" : ", " + lost.substr(lost.find(' ') + 1) + " lost");
}

std::string FormatChannels(const std::vector<std::string>& names) {
  std::string text = std::to_string(names.size()) + (names.size() == 1 ? " channel" : " channels");
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? ": " : ", ";
    text += names[i];
  }
  return text;
}

std::string FormatInputs(const std::vector<std::string>& names) {
  // Also keeps front() from being called on an empty list.
  if (names.size() < 2) return {};
  std::string text = names.front();
  for (std::size_t i = 1; i < names.size(); ++i)
    text += " + " + names[i];
  return text;
}

} // namespace corbelle
