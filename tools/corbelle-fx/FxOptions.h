#pragma once

#include "options/EffectOptions.h"

#include <optional>
#include <span>
#include <string>

namespace corbelle::fx {

// What the command line asks for: the two files, the effects and the output format (the options
// every recording program shares), and the tool's own --stats and --help.
struct FxOptions {
  std::string input;
  std::string output;
  options::EffectOptions effects;
  bool stats = false;
  bool help = false;

  // Reads the arguments after the program name; on a usage error returns nothing and sets error.
  static std::optional<FxOptions> Parse(std::span<const char* const> args, std::string& error);

  static std::string HelpText();
  // The message for a usage error, ending in where to read the usage.
  static std::string UsageMessage(const std::string& error);
};

} // namespace corbelle::fx
