#pragma once

#include "dsp/clsDSP.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace corbelle {

// The effect switches and every effect parameter the settings window edits, as remembered
// between runs: a value for each row of EffectParameterTable, the bands' gains as a list.
struct RememberedEffects {
  std::int32_t used = 0;
  // By the table's rows, in their order; the equalizer's row holds 0 here and its gains, one
  // for each band, in bandGains.
  std::vector<double> values;
  std::vector<float> bandGains;

  // The chain's values; a fresh chain's are the defaults.
  static RememberedEffects FromChain(const clsDSP& chain);
  static RememberedEffects Defaults() { return FromChain(clsDSP()); }
  // Sets the chain to these values; the values must be checked (1 to 10 band gains).
  void ApplyTo(clsDSP& chain) const;

  // The value of the row the name names.
  double& Value(std::string_view name);
  double Value(std::string_view name) const;

  bool operator==(const RememberedEffects&) const = default;
};

} // namespace corbelle
