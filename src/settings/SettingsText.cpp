/*
 * Converts settings values to text and back. Single numbers are read through Whole, and the list
 * forms hand a single-value converter to Join or Split, so each element of a list obeys the same
 * rules as a lone value. Text that cannot be read comes back as nullopt, which keeps it apart from
 * a value of zero or an empty list.
 */
#include "settings/SettingsText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace corbelle {

namespace {

// from_chars skips no leading space and takes no "+", and the stop != end test refuses leftovers:
// "12 " fails, and so does "1.5" read as an integer. A number outside T's range fails through
// error.
template <typename T> std::optional<T> Whole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The longest shortest form of a double, such as "-2.2250738585072014e-308", has 24 characters, so
// 32 leave room and result.ptr marks the end of the text.
template <typename T> std::string Shortest(T value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), result.ptr};
}

// from_chars reads "inf" and "nan" as numbers, so Whole alone would let them through.
template <typename T> std::optional<T> Finite(std::string_view text) {
  const auto value = Whole<T>(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The space goes before each element but the first, which is told by text still being empty.
template <typename T> std::string Join(const std::vector<T>& values, std::string (*from)(T)) {
  std::string text;
  // Appended piece by piece: GCC 12 misreads a literal added to a temporary string (-Wrestrict).
  for (const T value : values) {
    if (!text.empty()) text += ' ';
    text += from(value);
  }
  return text;
}

// One bad element refuses the whole list. Two spaces in a row leave an empty piece, which the
// converters refuse; empty text is an empty list.
template <typename T>
std::optional<std::vector<T>> Split(std::string_view text,
                                    std::optional<T> (*to)(std::string_view)) {
  std::vector<T> values;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const auto value = to(text.substr(0, space));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
    // Without this, "1 2 " would leave the loop normally and read as "1 2".
    if (text.empty()) return std::nullopt; // a trailing space
  }
  return values;
}

} // namespace

std::string SettingsText::FromInt(std::int64_t value) { return std::to_string(value); }

std::optional<std::int64_t> SettingsText::ToInt(std::string_view text) {
  return Whole<std::int64_t>(text);
}

std::string SettingsText::FromFloat(float value) { return Shortest(value); }

std::optional<float> SettingsText::ToFloat(std::string_view text) { return Finite<float>(text); }

std::string SettingsText::FromDouble(double value) { return Shortest(value); }

std::optional<double> SettingsText::ToDouble(std::string_view text) { return Finite<double>(text); }

std::string SettingsText::FromFloats(const std::vector<float>& values) {
  return Join(values, FromFloat);
}

std::optional<std::vector<float>> SettingsText::ToFloats(std::string_view text) {
  return Split<float>(text, ToFloat);
}

std::string SettingsText::FromInts(const std::vector<std::int64_t>& values) {
  return Join(values, FromInt);
}

std::optional<std::vector<std::int64_t>> SettingsText::ToInts(std::string_view text) {
  return Split<std::int64_t>(text, ToInt);
}

std::string SettingsText::FromBytes(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> SettingsText::ToBytes(std::string_view hex) {
  // An even length also keeps hex[i + 1] inside the text.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = Digit(hex[i]);
    const int low = Digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits give at most 15 * 16 + 15 = 255, so the cast loses nothing.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

} // namespace corbelle
