/*
 * Turns a typed rate into a range-checked integer, or into nothing, without throwing.
 */
#include "common/SampleRate.h"

#include <charconv>

namespace corbelle {

std::optional<std::int32_t> ParseSampleRate(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  std::int64_t value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Since ptr must reach end, "44100 Hz" and "44.1" are refused; digits too many for 64 bits set
  // ec.
  if (ec != std::errc() || ptr != end || value < 1 || value > kMaxSampleRate) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

} // namespace corbelle
