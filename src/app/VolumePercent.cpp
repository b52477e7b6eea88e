/*
 * Formats a position as a whole percentage of a nonzero maximum.
 */
#include "app/VolumePercent.h"

#include <cmath>

namespace corbelle {

std::string VolumePercent(int position, int maximum) {
  // Without the cast, 1 of 3 would give 0% instead of 33%.
  const double percent = static_cast<double>(position) / maximum * 100.0;
  return std::to_string(static_cast<long long>(std::trunc(percent))) + "%";
}

} // namespace corbelle
