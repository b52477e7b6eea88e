#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corbelle::options {

// A program's command line: the options it declares, each with its line of --help, and the
// arguments that are not options. A value follows its option as "--name VALUE" or "--name=VALUE";
// "--" ends the options. The first refusal (an unknown option, a missing value, a value its
// handler refuses) ends the parse with a message; the program prints UsageMessage(error) and
// exits with kUsageExit before it opens any file.
class CommandLine {
public:
  static constexpr int kUsageExit = 2;

  // Takes the option's value (empty for a flag); returns "" or why it is refused, a phrase such
  // as "takes a whole number from 1 to 10000 ms" that the parser puts after the option's name.
  using Handler = std::function<std::string(std::string_view name, std::string_view value)>;
  // Whether an argument following an option whose value may be left out is that value.
  using IsValue = std::function<bool(std::string_view argument)>;

  // synopsis: the arguments as the usage line writes them after the program's name.
  CommandLine(std::string program, std::string synopsis)
      : program_(std::move(program)), synopsis_(std::move(synopsis)) {}

  // names: the spellings ("-h", "--help"), shown in that order. help: one sentence for --help,
  // which wraps it at 80 columns.
  void Flag(std::vector<std::string> names, std::string help, Handler handler);
  void Value(std::vector<std::string> names, std::string valueName, std::string help,
             Handler handler);
  void OptionalValue(std::vector<std::string> names, std::string valueName, std::string help,
                     Handler handler, IsValue isValue);

  // The parts of a value that holds several ("100:0.4"), split at every separator; one part,
  // the value itself, where it holds no separator.
  static std::vector<std::string_view> Parts(std::string_view value, char separator);

  // The arguments that are not options, in order; nothing on a usage error, with error set.
  std::optional<std::vector<std::string>> Parse(std::span<const char* const> args,
                                                std::string& error) const;

  // "Usage: PROGRAM SYNOPSIS"
  std::string UsageLine() const;
  // The options' lines of --help, in the order they were declared.
  std::string OptionsHelp() const;
  // --help: the usage line, a blank line, the description (whole lines), "Options:" with the
  // options' lines, a blank line and the epilogue (whole lines).
  std::string HelpText(std::string_view description, std::string_view epilogue) const;
  // "PROGRAM: error", the usage line and where to read the options, for standard error.
  std::string UsageMessage(const std::string& error) const;

private:
  enum class Kind { Flag, Value, OptionalValue };
  struct Option {
    std::vector<std::string> names;
    Kind kind;
    std::string valueName;
    std::string help;
    Handler handler;
    IsValue isValue;
  };

  const Option* Find(std::string_view name) const;
  void Add(Option option);

  std::string program_;
  std::string synopsis_;
  std::vector<Option> options_;
};

} // namespace corbelle::options
