#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corbelle::options {

// The closed range of numbers one option field takes, with its unit. --help and the message that
// refuses a value both write it through Text(), so the two cannot disagree.
struct OptionRange {
  double min = 0;
  double max = 0;
  const char* unit = ""; // "" when the value has none
  bool whole = false;    // whole numbers only

  // "1 to 10000 ms"
  std::string Text() const;
  // What a refusal says the field takes: "a whole number from 1 to 10000 ms".
  std::string Expected() const;
  // The value text names when it is a finite number inside the range (an optional leading '+'
  // allowed); nothing for anything else, NaN and infinity included.
  std::optional<double> Read(std::string_view text) const;
};

} // namespace corbelle::options
