#pragma once

#include <cstdint>
#include <string>

namespace corbelle {

class clsDSP;

// One parameter of the effect chain as every front end meets it: the settings window's slider,
// the remembered setting and its check, the command-line option's field and its --help. A row
// of EffectParameterTable; nothing else spells a parameter's name, range or unit.
//
// The range is the settings window's slider's, in the parameter's unit: the window could never
// set a value outside it, so the remembered settings refuse one and so does the command line.
// A slider position is a whole number of steps, 1 / positionsPerUnit each (a tenth for the
// factors), and the value a position gives is computed as position / positionsPerUnit in double
// before the chain's setter takes it (as a float, or as a whole number).
struct EffectParameter {
  // The value's part in the chain: one value for the effect, or one for each equalizer band.
  enum class Kind { Whole, Real, BandReal };

  // The remembered setting's key under "Effects/", which is the chain's property ("EchoAmp")
  // for a parameter of one value.
  const char* name;
  // The chain's flag of the effect the parameter belongs to (clsDSP::EffectEcho...).
  std::int32_t effect;
  // The command-line option whose value holds it ("--echo"), and its part of that value as the
  // usage writes it ("FACTOR"; for a band the band's index follows: "G0").
  const char* option;
  const char* valueName;
  // What a refusal calls it ("the factor"; "" when it is the option's only value; for a band
  // the band's index follows: "band 2"), and --help's words around its range ("feedback factor,
  // {}" where {} stands for "0.1 to 0.9").
  const char* title;
  const char* help;
  double min, max;
  const char* unit; // "" for a factor
  int positionsPerUnit;
  int pageStep; // the positions a page key or a click on the track moves the slider
  Kind kind;
  // The chain's value; band is the equalizer band's index, 0 for any other parameter.
  double (*get)(const clsDSP& chain, std::int32_t band);
  void (*set)(clsDSP& chain, std::int32_t band, double value);

  bool Whole() const { return kind == Kind::Whole; }
  bool PerBand() const { return kind == Kind::BandReal; }
  // "Effects/EchoAmp"
  std::string Key() const;
  // A fresh chain's value: the chain holds the defaults.
  double Default() const;
  // Whether value is one the window could have set: inside the range, compared in the chain's
  // own type (the float setting 0.1 is the float nearest 0.1, just above it), and whole where
  // the chain takes whole numbers.
  bool Holds(double value) const;
  // The slider's ends and the position nearest a value.
  int LowestPosition() const { return PositionOf(min); }
  int HighestPosition() const { return PositionOf(max); }
  int PositionOf(double value) const;
  double ValueAt(int position) const;
  // A value with its unit, as a caption writes it: "1000 ms", "0.5".
  std::string Shown(double value) const;
  // A value as every text writes it: "-0.9", "1000".
  static std::string Number(double value);
};

} // namespace corbelle
