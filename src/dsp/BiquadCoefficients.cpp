#include "dsp/BiquadCoefficients.h"

#include <cmath>

namespace corbelle {

bool BiquadCoefficients::IsStable() const {
  const double d1 = a1, d2 = a2;
  const bool finite = std::isfinite(b0) && std::isfinite(b1) && std::isfinite(b2) &&
                      std::isfinite(d1) && std::isfinite(d2);
  // The stability triangle of a second-order denominator 1 + a1 z^-1 + a2 z^-2.
  return finite && std::abs(d2) < 1 && std::abs(d1) < 1 + d2;
}

} // namespace corbelle
