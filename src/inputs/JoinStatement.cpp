#include "inputs/JoinStatement.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

std::string JoinStatement::Text() const {
  if (inputs < 2) {
    return {};
  }
  // Whole milliseconds, rounded up, so the words never promise more than was measured.
  const auto withinMs = std::max(1L, std::lround(std::ceil(largestOffsetMs)));
  return "inputs aligned within " + std::to_string(withinMs) + " ms; drift corrected " +
         std::to_string(std::lround(driftPpm)) + " ppm";
}

} // namespace corbelle
