#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace corbelle {
class clsDSP;
}

namespace corbelle::options {

class CommandLine;

// The effect options --amplify, --echo, --phase-shift and --eq, made from the rows of
// EffectParameterTable: each option's value holds its effect's parameters in the rows' order
// (a list of gains, one for each band, for the equalizer), each read through its row's range, so
// a value the settings window could not set is refused with that range; --help writes every
// row's range and unit.
class EffectParameterOptions {
public:
  // --eq takes one gain for each of the chain's bands.
  static constexpr std::int32_t kBands = 7;

  // Adds the options to line; while line parses, each stores its values here, so this object
  // must stay where it is until the parse ends.
  void Declare(CommandLine& line);
  // Sets the values given, in the rows' order, and switches on the effects given; the chain's
  // rate and channels are the caller's to set first. Throws what the chain's setters throw.
  void ApplyTo(clsDSP& chain) const;

  // The chain's flags of the effects whose option was given.
  std::int32_t Effects() const { return effects_; }
  // The value given for the parameter the row's name names (and the band); nothing when none
  // was: an effect given without values (a bare --phase-shift) keeps the chain's own.
  std::optional<double> Given(std::string_view name, std::int32_t band = 0) const;
  // Every value given, by (row, band).
  const std::map<std::pair<std::size_t, std::int32_t>, double>& Values() const { return values_; }

private:
  std::int32_t effects_ = 0;
  std::map<std::pair<std::size_t, std::int32_t>, double> values_;
};

} // namespace corbelle::options
