#pragma once

#include "dsp/clsDSP.h"

#include <cstdint>
#include <vector>

namespace corbelle {

// The effect switches and every effect parameter the settings window edits, as remembered
// between runs.
struct RememberedEffects {
  std::int32_t used = 0;
  std::int32_t echoLength = 0;
  float echoAmp = 0;
  std::int32_t amplifyDb = 0;
  float phaseDry = 0;
  float phaseWet = 0;
  float phaseFeedback = 0;
  float sweepRate = 0;
  float sweepRange = 0;
  float phaseFrequency = 0;
  std::vector<float> bandGains;

  // The chain's values; a fresh chain's are the defaults.
  static RememberedEffects FromChain(const clsDSP& chain);
  static RememberedEffects Defaults() { return FromChain(clsDSP()); }
  // Sets the chain to these values; the values must be checked (1 to 10 band gains).
  void ApplyTo(clsDSP& chain) const;

  bool operator==(const RememberedEffects&) const = default;
};

} // namespace corbelle
