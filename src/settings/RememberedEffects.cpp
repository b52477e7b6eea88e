/*
 * Copies the effect settings out of a clsDSP chain into a plain record and back again. The two
 * functions mirror each other field by field, so a parameter added to one must be added to the
 * other or it is lost between runs.
 */
#include "settings/RememberedEffects.h"

namespace corbelle {

RememberedEffects RememberedEffects::FromChain(const clsDSP& chain) {
  RememberedEffects e;
  e.used = chain.EffectsUsed();
  e.echoLength = chain.EchoLength();
  e.echoAmp = chain.EchoAmp();
  e.amplifyDb = chain.AmplifyDB();
  e.phaseDry = chain.PhaseShiftDry();
  e.phaseWet = chain.PhaseShiftWet();
  e.phaseFeedback = chain.PhaseShiftFeedback();
  e.sweepRate = chain.PhaseShiftSweepRate();
  e.sweepRange = chain.PhaseShiftSweepRange();
  e.phaseFrequency = chain.PhaseShiftFrequency();
  for (std::int32_t i = 0; i < chain.EqualizerBands(); ++i)
    e.bandGains.push_back(chain.EqualizerBandGainDB(i));
  return e;
}

void RememberedEffects::ApplyTo(clsDSP& chain) const {
  chain.SetEffectsUsed(used);
  chain.SetEchoLength(echoLength);
  chain.SetEchoAmp(echoAmp);
  chain.SetAmplifyDB(amplifyDb);
  chain.SetPhaseShiftDry(phaseDry);
  chain.SetPhaseShiftWet(phaseWet);
  chain.SetPhaseShiftFeedback(phaseFeedback);
  chain.SetPhaseShiftSweepRate(sweepRate);
  chain.SetPhaseShiftSweepRange(sweepRange);
  chain.SetPhaseShiftFrequency(phaseFrequency);
  const auto bands = static_cast<std::int32_t>(bandGains.size());
  // The band count must match before the gains are set by index; the call is skipped when the
  // chain already has that many bands.
  if (bands != chain.EqualizerBands()) chain.SetEqualizerBands(bands);
  for (std::int32_t i = 0; i < bands; ++i)
    chain.SetEqualizerBandGainDB(i, bandGains[static_cast<std::size_t>(i)]);
}

} // namespace corbelle
