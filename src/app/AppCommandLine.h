#pragma once

#include <optional>
#include <span>
#include <string>

namespace corbelle {

// The window's command line, read before Qt starts, so that --help, --version and a refusal
// answer on a terminal with no display at all. Qt's own options (-style NAME, -platform NAME,
// -reverse...) are passed over here and left in argv for the QApplication, which takes them out.
struct AppCommandLine {
  // Start, Stop, Toggle and Marker are sent to the running window, and the program exits.
  enum class Command { Run, Help, Version, Start, Stop, Toggle, Marker };

  Command command = Command::Run;
  bool resetSettings = false;
  std::string markerText; // of --marker, "" when none was given

  // The remote call of a command that is sent to the running window; nullptr for the others.
  static const char* RemoteMethod(Command command);

  // Reads the arguments after the program's name; nothing on a usage error, with error set.
  static std::optional<AppCommandLine> Parse(std::span<const char* const> args, std::string& error);
  static std::string HelpText();
  // The error, the usage line and where to read more, for standard error.
  static std::string UsageMessage(const std::string& error);
};

} // namespace corbelle
