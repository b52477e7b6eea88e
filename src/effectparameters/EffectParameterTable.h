#pragma once

#include "effectparameters/EffectParameter.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace corbelle {

// Every parameter of the effect chain that a user sets, one row each, in the order the command
// line's effect options take them (amplifier, echo, phase shift, equalizer). The settings
// window's sliders, the remembered settings and their checks, the options of corbelle-rec and
// corbelle-fx and their --help all read these rows; a new parameter is a row here and its
// property on the chain (docs/adding-an-effect-parameter.md).
class EffectParameterTable {
public:
  static std::span<const EffectParameter> Rows();
  // The row of the chain property name; a name that has none is a mistake of the program's own,
  // and throws std::out_of_range.
  static const EffectParameter& Named(std::string_view name);
  // Its place in Rows().
  static std::size_t IndexOf(std::string_view name);
};

} // namespace corbelle
