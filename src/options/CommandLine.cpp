/*
 * Parses arguments against a table of declared options and writes the help from that same table.
 * Flag, Value and OptionalValue each append an Option; Parse looks up each name, settles where its
 * value comes from and calls the handler, which does the storing. Parse changes nothing in the
 * object itself, but handlers run as it goes, so options before a refused one have already taken
 * effect.
 */
#include "options/CommandLine.h"

#include <algorithm>

namespace corbelle::options {

namespace {

constexpr std::size_t kHelpColumn = 26;

// The most a line of --help holds: an 80-column terminal wraps a line that fills its last column.
constexpr std::size_t kHelpWidth = 79;

// The help text, begun at column, cut into lines of at most kHelpWidth, each after the first
// indented to the help column.
std::string Wrapped(std::string_view help, std::size_t column) {
  std::string text;
  bool wordOnLine = false;
  while (!help.empty()) {
    const auto space = help.find(' ');
    const std::string_view word = help.substr(0, space);
    help.remove_prefix(space == std::string_view::npos ? help.size() : space + 1);
    // The space before a word counts too: at column 75 a four-letter word needs 5 and goes to the
    // next line, while a three-letter one ends exactly at 79.
    const std::size_t needs = word.size() + (wordOnLine ? 1 : 0);
    // The second test lets a word too long for any line stand at the help column instead of adding
    // an empty line before it.
    if (column + needs > kHelpWidth && column > kHelpColumn) {
      text += "\n" + std::string(kHelpColumn, ' ');
      column = kHelpColumn;
      wordOnLine = false;
    }
    if (wordOnLine) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    wordOnLine = true;
  }
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += '\'';
  return quoted;
}

} // namespace

// The result holds at least one part, even for an empty value, so callers may read the first
// without a check. The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> CommandLine::Parts(std::string_view value, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = value.find(separator);
    parts.push_back(value.substr(0, at));
    if (at == std::string_view::npos) return parts;
    value.remove_prefix(at + 1);
  }
}

void CommandLine::Flag(std::vector<std::string> names, std::string help, Handler handler) {
  // Flags and plain values carry no IsValue test; Parse calls it just for the OptionalValue kind.
  Add({std::move(names), Kind::Flag, "", std::move(help), std::move(handler), nullptr});
}

void CommandLine::Value(std::vector<std::string> names, std::string valueName, std::string help,
                        Handler handler) {
  Add({std::move(names), Kind::Value, std::move(valueName), std::move(help), std::move(handler),
       nullptr});
}

void CommandLine::OptionalValue(std::vector<std::string> names, std::string valueName,
                                std::string help, Handler handler, IsValue isValue) {
  Add({std::move(names), Kind::OptionalValue, std::move(valueName), std::move(help),
       std::move(handler), std::move(isValue)});
}

void CommandLine::Add(Option option) { options_.push_back(std::move(option)); }

// Where two options share a spelling, the one declared first wins. The pointer leads into
// options_, so declaring another option may leave it dangling.
const CommandLine::Option* CommandLine::Find(std::string_view name) const {
  for (const auto& option : options_)
    if (std::find(option.names.begin(), option.names.end(), name) != option.names.end())
      return &option;
  return nullptr;
}

std::optional<std::vector<std::string>> CommandLine::Parse(std::span<const char* const> args,
                                                           std::string& error) const {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      // Everything after "--" is taken as it stands, even where it begins with a dash.
      positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      break;
    }
    // A lone "-" is a name like any other.
    if (arg.size() < 2 || arg.front() != '-') {
      positional.emplace_back(arg);
      continue;
    }
    // Splits at the first equals sign, so "--name=a=b" has the value "a=b". "--name=" has an empty
    // value, which is still a value: a flag refuses it, and a value option does not reach for the
    // next argument.
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    std::optional<std::string_view> value;
    if (eq != std::string_view::npos) value = arg.substr(eq + 1);
    const Option* option = Find(name);
    if (option == nullptr) {
      error = "unknown option " + Quoted(name);
      return std::nullopt;
    }
    if (option->kind == Kind::Flag && value) {
      error = std::string(name) + " takes no value";
      return std::nullopt;
    }
    if (option->kind == Kind::Value && !value) {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value (" + option->valueName + ")";
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, so a value may begin with a dash;
      // stepping i keeps it from being read again as an option.
      value = args[++i];
    }
    // The bounds test must come before isValue, which reads the next argument. An argument it
    // turns down stays in place and is parsed on its own.
    if (option->kind == Kind::OptionalValue && !value && i + 1 < args.size() &&
        option->isValue(args[i + 1]))
      value = args[++i];
    const std::string why = option->handler(name, value.value_or(std::string_view()));
    if (!why.empty()) {
      // With a value the message reads "bad value 'x' for --rate: takes ...", without one "--mono
      // cannot be given with --stereo", so a handler's phrase has to fit both.
      error = value ? "bad value " + Quoted(*value) + " for " + std::string(name) + ": " + why
                    : std::string(name) + " " + why;
      return std::nullopt;
    }
  }
  return positional;
}

std::string CommandLine::OptionsHelp() const {
  std::string text;
  for (const auto& option : options_) {
    // The two leading spaces are why a size above 2 means that a name is already there and a comma
    // is due.
    std::string head = "  ";
    for (const auto& name : option.names)
      head += (head.size() > 2 ? ", " : "") + name;
    if (option.kind == Kind::Value) head += " " + option.valueName;
    if (option.kind == Kind::OptionalValue) head += " [" + option.valueName + "]";
    // A long head has its help two spaces after it, the lines after it at the help column.
    head += head.size() + 2 > kHelpColumn ? std::string(2, ' ')
                                          : std::string(kHelpColumn - head.size(), ' ');
    // "  --pick LIST" is 13 characters and gets 13 spaces, so its help starts at column 26.
    // Wrapped is told the padded size because its first line continues this one.
    text += head + Wrapped(option.help, head.size()) + '\n';
  }
  return text;
}

std::string CommandLine::HelpText(std::string_view description, std::string_view epilogue) const {
  std::string text = UsageLine() + "\n\n";
  text += description;
  text += "\nOptions:\n" + OptionsHelp() + "\n";
  text += epilogue;
  return text;
}

std::string CommandLine::UsageLine() const { return "Usage: " + program_ + " " + synopsis_; }

std::string CommandLine::UsageMessage(const std::string& error) const {
  return program_ + ": " + error + "\n" + UsageLine() + "\nTry '" + program_ +
         " --help' for the options and the values they take.\n";
}

} // namespace corbelle::options
