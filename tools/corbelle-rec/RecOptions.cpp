#include "corbelle-rec/RecOptions.h"

#include "corbelle-rec/TimeText.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace corbelle::rec {

namespace {

std::optional<double> Number(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Walks the arguments; a value is the rest after '=' or the next argument.
class Parser {
public:
  Parser(std::span<const char* const> args, std::string& error) : args_(args), error_(error) {}

  std::optional<RecOptions> Run() {
    std::vector<std::string> files;
    for (index_ = 0; index_ < args_.size(); ++index_) {
      const std::string_view arg = args_[index_];
      if (arg == "--") {
        for (++index_; index_ < args_.size(); ++index_)
          files.emplace_back(args_[index_]);
        break;
      }
      if (arg.size() > 1 && arg.front() == '-') {
        if (!Option(arg)) return std::nullopt;
      } else {
        files.emplace_back(arg);
      }
    }
    if (options_.command != RecOptions::Command::Record) return options_;
    if (files.size() != 1) {
      error_ = files.empty() ? "OUTPUT is missing" : "only one OUTPUT is recorded at a time";
      return std::nullopt;
    }
    options_.settings.output = files.front();
    return options_;
  }

private:
  bool Option(std::string_view arg) {
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    inline_ = eq == std::string_view::npos ? std::nullopt : std::optional(arg.substr(eq + 1));
    RecSettings& s = options_.settings;
    if (name == "--help" || name == "-h") return Command(RecOptions::Command::Help);
    if (name == "--version") return Command(RecOptions::Command::Version);
    if (name == "--list-devices") return Command(RecOptions::Command::ListDevices);
    if (name == "--quiet" || name == "-q") return s.quiet = true;
    if (name == "--mono" || name == "--stereo") {
      s.channels = name == "--mono" ? 1 : 2;
      return true;
    }
    std::string_view value;
    if (!Value(name, value)) return false;
    if (name == "--device")
      return !(s.device = std::string(value)).empty() ||
             Bad(name, value, "a device's index or name");
    if (name == "--line")
      return !(s.line = std::string(value)).empty() || Bad(name, value, "a line's name");
    if (name == "--volume") {
      const auto percent = Number(value);
      if (!percent || *percent < 0 || *percent > 100)
        return Bad(name, value, "a percentage from 0 to 100");
      s.volumePercent = percent;
      return true;
    }
    if (name == "--duration") {
      s.seconds = ParseSeconds(value);
      return s.seconds ||
             Bad(name, value, "a time above 0: seconds (90, 1.5) or with units (1.5s, 10m, 1h30m)");
    }
    if (name == "--rate") {
      const auto rate = Number(value);
      if (!rate || *rate < 1 || *rate > 96000 || *rate != std::floor(*rate))
        return Bad(name, value, "a whole number from 1 to 96000 Hz");
      s.rate = static_cast<std::int32_t>(*rate);
      return true;
    }
    error_ = "unknown option " + std::string(name);
    return false;
  }

  bool Command(RecOptions::Command command) {
    options_.command = command;
    return true;
  }

  bool Value(std::string_view name, std::string_view& value) {
    static constexpr std::string_view kTakesValue[] = {"--device", "--line", "--volume",
                                                       "--duration", "--rate"};
    bool known = false;
    for (const auto n : kTakesValue)
      known = known || n == name;
    if (!known) {
      error_ = "unknown option " + std::string(name);
      return false;
    }
    if (inline_) {
      value = *inline_;
      return true;
    }
    if (index_ + 1 >= args_.size()) {
      error_ = std::string(name) + " needs a value";
      return false;
    }
    value = args_[++index_];
    return true;
  }

  bool Bad(std::string_view name, std::string_view value, std::string_view expected) {
    error_ = "bad value '" + std::string(value) + "' for " + std::string(name) + " (expected " +
             std::string(expected) + ")";
    return false;
  }

  std::span<const char* const> args_;
  std::string& error_;
  std::size_t index_ = 0;
  std::optional<std::string_view> inline_;
  RecOptions options_;
};

} // namespace

std::optional<RecOptions> RecOptions::Parse(std::span<const char* const> args, std::string& error) {
  return Parser(args, error).Run();
}

std::string RecOptions::UsageLine() {
  return "Usage: corbelle-rec OUTPUT [--device NAME|INDEX] [--line NAME] [--volume PERCENT]\n"
         "                   [--rate HZ] [--mono|--stereo] [--format NAME[:SETTING]]\n"
         "                   [--amplify DB] [--echo MS:FACTOR] [--phase-shift[=...]]\n"
         "                   [--eq G0,...,G6] [--duration TIME] [--quiet]\n"
         "       corbelle-rec --list-devices | --help | --version\n";
}

std::string RecOptions::HelpText() {
  return UsageLine() +
         "\n"
         "Records from a sound input to OUTPUT (a WAV file) through the same engine, effects and\n"
         "encoder as the Corbelle window, with no display. Ctrl+C, SIGTERM or SIGHUP stop the\n"
         "recording as the Stop button does; the file is then complete.\n"
         "\n"
         "Options:\n"
         "  --device NAME|INDEX   the device to record from: its index or name in --list-devices,\n"
         "                        or a part of the name that fits one device only; the system's\n"
         "                        default device (the list's first) when not given\n"
         "  --line NAME           the device's input line to record from, by name or part of one\n"
         "  --volume PERCENT      the line's recording volume, 0 to 100\n"
         "  --rate HZ             the recording's rate, 1 to 96000 Hz (44100)\n"
         "  --mono, --stereo      the recording's channels (stereo)\n"
         "  --duration TIME       stop after exactly this much: seconds (90, 1.5) or with units\n"
         "                        (1.5s, 10m, 1h30m)\n"
         "  -q, --quiet           no status line and no summary: nothing but errors\n"
         "  --list-devices        list the devices and their input lines, then exit\n"
         "  -h, --help            show this text\n"
         "  --version             show the version\n"
         "\n"
         "On a terminal one line shows the elapsed time, the file size, a level bar per channel\n"
         "and the frames the device lost, and a summary line is left at the end.\n"
         "\n"
         "Exit status: 0 the take ended as asked (its duration, or a stop), 1 nothing could be\n"
         "recorded (device, file), 2 bad command line, 3 the take ended early on an error (write\n"
         "error, lost device, conversion), its file holding what was recorded.\n";
}

} // namespace corbelle::rec
