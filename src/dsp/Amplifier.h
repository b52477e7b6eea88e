#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// The chain's first effect: every sample times 10^(gain / 20), the factor and each product
// stored as floats, then kept as a sample (Kept: limited to the range of a 16-bit sample). A
// changed gain is reached over the next block: the factor goes there in a straight line
// (BlockRamp), each step stored as a float.
class Amplifier {
public:
  struct Settings {
    float gainDb = 0;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Change(const ChainFormat& format, const Settings& settings);
  template <class Sample> void Process(const ChainBlockOf<Sample>& block);
  void Reset() {}

private:
  static double Factor(const Settings& settings);
  template <class Sample> void ProcessChange(const ChainBlockOf<Sample>& block, double from) const;

  double factor_ = 1; // a float value: the one set last
  double from_ = 1;   // the one the last block ended with
  std::size_t channels_ = 1;
};

} // namespace corbelle
