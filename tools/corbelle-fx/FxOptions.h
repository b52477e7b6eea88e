#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corbelle::fx {

// What the command line asks for: the two files and the effects to switch on, with their values.
struct FxOptions {
  struct Echo {
    std::int32_t lengthMs = 0;
    float factor = 0;
  };
  // Empty when --phase-shift is given bare: the chain's own defaults apply.
  struct PhaseShift {
    float dry = 0, wet = 0, feedback = 0, sweepRate = 0, sweepRange = 0, frequency = 0;
  };
  static constexpr std::size_t kBands = 7;

  std::string input;
  std::string output;
  std::optional<std::int32_t> amplifyDb;
  std::optional<Echo> echo;
  bool phaseShift = false;
  std::optional<PhaseShift> phaseShiftValues;
  std::optional<std::array<float, kBands>> equalizerGains;
  bool stats = false;
  bool help = false;

  // Reads the arguments after the program name; on a usage error returns nothing and sets error.
  static std::optional<FxOptions> Parse(std::span<const char* const> args, std::string& error);

  static std::string HelpText();
};

} // namespace corbelle::fx
