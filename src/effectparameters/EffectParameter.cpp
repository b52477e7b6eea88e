/*
 * Converts an effect setting between its value, a whole-numbered control position and text, and
 * checks values against its limits.
 */
#include "effectparameters/EffectParameter.h"

#include "common/Rounding.h"
#include "dsp/clsDSP.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace corbelle {

std::string EffectParameter::Key() const { return std::string("Effects/") + name; }

// Read from a newly constructed chain, so the defaults are kept only in clsDSP.
double EffectParameter::Default() const { return get(clsDSP(), 0); }

bool EffectParameter::Holds(double value) const {
  if (Whole()) return value >= min && value <= max && value == std::trunc(value);
  // Beyond the float's range the conversion itself is undefined.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
  // The limits are narrowed too: 0.1 read back from a float is slightly above the double 0.1, yet
  // equals a maximum of 0.1 once both are floats.
  const float v = static_cast<float>(value);
  return v >= static_cast<float>(min) && v <= static_cast<float>(max);
}

int EffectParameter::PositionOf(double value) const {
  return RoundToInt32(value * positionsPerUnit);
}

double EffectParameter::ValueAt(int position) const {
  return position / static_cast<double>(positionsPerUnit);
}

std::string EffectParameter::Shown(double value) const {
  return *unit == '\0' ? Number(value) : Number(value) + " " + unit;
}

std::string EffectParameter::Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

} // namespace corbelle
