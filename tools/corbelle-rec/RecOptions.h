#pragma once

#include "corbelle-rec/RecSession.h"

#include <optional>
#include <span>
#include <string>

namespace corbelle::rec {

// corbelle-rec's command line: the take's settings, or one of the commands that record nothing.
struct RecOptions {
  enum class Command { Record, ListDevices, Help, Version };

  Command command = Command::Record;
  RecSettings settings;

  // Reads the arguments after the program's name; nothing on a usage error, with error set.
  static std::optional<RecOptions> Parse(std::span<const char* const> args, std::string& error);
  static std::string UsageLine();
  static std::string HelpText();
};

} // namespace corbelle::rec
