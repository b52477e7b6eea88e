#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corbelle {

// Values as the settings file holds them: numbers in the C locale's notation (the shortest text
// that reads back to the same float), bytes as hex digits, lists separated by spaces. Every
// reader takes the whole text or nothing: a value with anything around it is not read.
class SettingsText {
public:
  static std::string FromInt(std::int64_t value);
  static std::optional<std::int64_t> ToInt(std::string_view text);
  static std::string FromFloat(float value);
  // Finite values only.
  static std::optional<float> ToFloat(std::string_view text);
  static std::string FromDouble(double value);
  static std::optional<double> ToDouble(std::string_view text);
  static std::string FromFloats(const std::vector<float>& values);
  static std::optional<std::vector<float>> ToFloats(std::string_view text);
  static std::string FromInts(const std::vector<std::int64_t>& values);
  static std::optional<std::vector<std::int64_t>> ToInts(std::string_view text);
  static std::string FromBytes(const std::vector<std::uint8_t>& bytes);
  static std::optional<std::vector<std::uint8_t>> ToBytes(std::string_view hex);
};

} // namespace corbelle
