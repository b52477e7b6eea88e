#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

  // The output format: a name of FormatNames(), for MP3 with a bit rate in kbit/s.
  struct Format {
    std::string name = "pcm16";
    std::uint32_t kbps = 0; // the bit rate, level or quality; see setting
    bool setting = false;   // whether one was given, else the format's default
  };
  static const std::vector<std::string>& FormatNames();

  std::string input;
  std::string output;
  std::optional<std::int32_t> amplifyDb;
  std::optional<Echo> echo;
  bool phaseShift = false;
  std::optional<PhaseShift> phaseShiftValues;
  std::optional<std::array<float, kBands>> equalizerGains;
  Format format;
  std::optional<std::int32_t> rate;     // output rate; the input's when not given
  std::optional<std::int32_t> channels; // 1 for --mono, 2 for --stereo; the input's when not given
  bool stats = false;
  bool help = false;

  // Reads the arguments after the program name; on a usage error returns nothing and sets error.
  static std::optional<FxOptions> Parse(std::span<const char* const> args, std::string& error);

  static std::string HelpText();
};

} // namespace corbelle::fx
