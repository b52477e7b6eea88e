#pragma once

#include "dsp/ChainEffect.h"

#include <cstdint>
#include <span>

namespace corbelle {

// The chain's first effect: every sample times 10^(gain / 20), the factor and each product
// stored as floats, then limited to the sample range.
class Amplifier {
public:
  struct Settings {
    float gainDb = 0;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Process(const ChainBlock& block) const;
  void Reset() {}

private:
  double factor_ = 1; // a float value
};

} // namespace corbelle
