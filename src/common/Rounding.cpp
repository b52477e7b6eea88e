#include "common/Rounding.h"

#include <cmath>
#include <limits>

namespace corbelle {

namespace {

template <typename Int> Int RoundSaturated(double value) {
  if (std::isnan(value)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<Int>::min());
  const double hi = static_cast<double>(std::numeric_limits<Int>::max());
  const double rounded = std::nearbyint(value);
  if (rounded <= lo) return std::numeric_limits<Int>::min();
  if (rounded >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

} // namespace

std::int64_t RoundHalfEven(double value) {
  // The default floating-point environment rounds to nearest, ties to even; nearbyint honours it
  // without the ties-away rule of std::round.
  return RoundSaturated<std::int64_t>(value);
}

std::int16_t RoundToInt16(double value) { return RoundSaturated<std::int16_t>(value); }

std::int32_t RoundToInt32(double value) { return RoundSaturated<std::int32_t>(value); }

} // namespace corbelle
