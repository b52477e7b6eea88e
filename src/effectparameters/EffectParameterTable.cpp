#include "effectparameters/EffectParameterTable.h"

#include "dsp/clsDSP.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace corbelle {

namespace {

using Kind = EffectParameter::Kind;

// The chain's setters take a float or a whole number; a value from a slider or an option is
// computed in double and handed over so.
float F(double value) { return static_cast<float>(value); }
// The cast drops a fraction toward zero instead of rounding, so 2.9 would reach the chain as 2 and
// -2.9 as -2. The rows that use it have one position per unit, so their slider values are whole
// already.
std::int32_t I(double value) { return static_cast<std::int32_t>(value); }

// The ranges are the settings window's sliders'; the page step is every slider's, 5 positions.
constexpr EffectParameter kRows[] = {
    {"AmplifyDB", clsDSP::EffectAmplify, "--amplify", "DB", "", "gain in whole dB, {}", -12, 12,
     "dB", 1, 5, Kind::Whole, [](const clsDSP& c, std::int32_t) -> double { return c.AmplifyDB(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetAmplifyDB(I(v)); }},
    {"EchoLength", clsDSP::EffectEcho, "--echo", "MS", "the delay", "delay, {}", 1, 1000, "ms", 1,
     5, Kind::Whole, [](const clsDSP& c, std::int32_t) -> double { return c.EchoLength(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetEchoLength(I(v)); }},
    {"EchoAmp", clsDSP::EffectEcho, "--echo", "FACTOR", "the factor", "feedback factor, {}", 0.1,
     0.9, "", 10, 5, Kind::Real,
     [](const clsDSP& c, std::int32_t) -> double { return c.EchoAmp(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetEchoAmp(F(v)); }},
    {"PhaseShiftDry", clsDSP::EffectPhaseShift, "--phase-shift", "DRY", "dry", "dry {}", -1, 1, "",
     10, 5, Kind::Real, [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftDry(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftDry(F(v)); }},
    {"PhaseShiftWet", clsDSP::EffectPhaseShift, "--phase-shift", "WET", "wet", "wet {}", -1, 1, "",
     10, 5, Kind::Real, [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftWet(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftWet(F(v)); }},
    {"PhaseShiftFeedback", clsDSP::EffectPhaseShift, "--phase-shift", "FEEDBACK", "feedback",
     "feedback {}", -0.9, 0.9, "", 10, 5, Kind::Real,
     [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftFeedback(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftFeedback(F(v)); }},
    {"PhaseShiftSweepRate", clsDSP::EffectPhaseShift, "--phase-shift", "RATE", "sweep rate",
     "sweep rate {}", 0.1, 1.5, "sweeps/s", 10, 5, Kind::Real,
     [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftSweepRate(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftSweepRate(F(v)); }},
    {"PhaseShiftSweepRange", clsDSP::EffectPhaseShift, "--phase-shift", "RANGE", "sweep range",
     "sweep range {}", 3, 6, "octaves", 10, 5, Kind::Real,
     [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftSweepRange(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftSweepRange(F(v)); }},
    // Below 0 Hz the phase shifter acts as at 0 (the slider reaches -10).
    {"PhaseShiftFrequency", clsDSP::EffectPhaseShift, "--phase-shift", "FREQ", "frequency",
     "lowest frequency {}", -10, 150, "Hz", 1, 5, Kind::Real,
     [](const clsDSP& c, std::int32_t) -> double { return c.PhaseShiftFrequency(); },
     [](clsDSP& c, std::int32_t, double v) { c.SetPhaseShiftFrequency(F(v)); }},
    // The settings file keeps the bands' gains as one list under this key.
    {"EqualizerGains", clsDSP::EffectEqualizer, "--eq", "G", "band", "gains, each {}", -12, 12,
     "dB", 1, 5, Kind::BandReal,
     [](const clsDSP& c, std::int32_t band) -> double { return c.EqualizerBandGainDB(band); },
     [](clsDSP& c, std::int32_t band, double v) { c.SetEqualizerBandGainDB(band, F(v)); }},
};

} // namespace

// The span views the static array without copying it, so it and references to its rows stay valid
// for the whole run.
std::span<const EffectParameter> EffectParameterTable::Rows() { return kRows; }

const EffectParameter& EffectParameterTable::Named(std::string_view name) {
  // Comparing with a string_view matches characters, not pointers, and case counts. The scan stops
  // at the first match, so a second row of the same name would never be found.
  const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                 [name](const EffectParameter& p) { return p.name == name; });
  // The name is copied into a std::string because a string_view need not end in a null and has no
  // + with a literal here.
  if (row == std::end(kRows)) throw std::out_of_range("no effect parameter " + std::string(name));
  return *row;
}

std::size_t EffectParameterTable::IndexOf(std::string_view name) {
  // The subtraction works because Named returns a reference into kRows itself, not a copy:
  // "EchoAmp" is the third row and gives 2. An unknown name throws from Named before any
  // subtraction.
  return static_cast<std::size_t>(&Named(name) - std::begin(kRows));
}

} // namespace corbelle
