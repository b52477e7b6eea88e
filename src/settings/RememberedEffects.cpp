/*
 * Copies effect settings out of a chain and back into one, row by row through the parameter table.
 * A row's index is also its index in values, so both directions and the lookups by name depend on
 * the same table order.
 */
#include "settings/RememberedEffects.h"

#include "effectparameters/EffectParameterTable.h"

namespace corbelle {

RememberedEffects RememberedEffects::FromChain(const clsDSP& chain) {
  RememberedEffects e;
  e.used = chain.EffectsUsed();
  for (const EffectParameter& p : EffectParameterTable::Rows()) {
    // The band row still takes a slot, so the rows after it keep their index.
    e.values.push_back(p.PerBand() ? 0 : p.get(chain, 0));
    for (std::int32_t band = 0; p.PerBand() && band < chain.EqualizerBands(); ++band)
      e.bandGains.push_back(static_cast<float>(p.get(chain, band)));
  }
  return e;
}

void RememberedEffects::ApplyTo(clsDSP& chain) const {
  chain.SetEffectsUsed(used);
  const auto bands = static_cast<std::int32_t>(bandGains.size());
  // The band count must match before the loop sets a gain for each band.
  if (bands != chain.EqualizerBands()) chain.SetEqualizerBands(bands);
  const auto rows = EffectParameterTable::Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].PerBand()) rows[r].set(chain, 0, values[r]);
    for (std::int32_t band = 0; rows[r].PerBand() && band < bands; ++band)
      rows[r].set(chain, band, bandGains[static_cast<std::size_t>(band)]);
  }
}

double& RememberedEffects::Value(std::string_view name) {
  return values.at(EffectParameterTable::IndexOf(name));
}

double RememberedEffects::Value(std::string_view name) const {
  return values.at(EffectParameterTable::IndexOf(name));
}

} // namespace corbelle
