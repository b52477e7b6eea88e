#include "corbelle-rec/RecOptions.h"

#include "common/WaveFormat.h"
#include "corbelle-rec/TimeText.h"
#include "options/CommandLine.h"
#include "options/OptionRange.h"

namespace corbelle::rec {

namespace {

constexpr const char* kProgram = "corbelle-rec";
constexpr const char* kSynopsis =
    "OUTPUT [--device NAME|INDEX] [--line NAME]\n"
    "                    [--volume PERCENT] [--rate HZ] [--mono|--stereo]\n"
    "                    [--format NAME[:SETTING]] [--amplify DB] [--echo MS:FACTOR]\n"
    "                    [--phase-shift[=...]] [--eq G0,...,G6]\n"
    "                    [--duration TIME] [--quiet]\n"
    "       corbelle-rec --list-devices | --help | --version";

constexpr options::OptionRange kVolume{0, 100, "%", false};

using Handler = options::CommandLine::Handler;

// A handler that stores the text as it is; an empty one is refused with why.
Handler Text(std::string& into, const char* why) {
  return [&into, why](std::string_view, std::string_view value) {
    into = value;
    return into.empty() ? std::string(why) : std::string();
  };
}

Handler Sets(RecOptions::Command& into, RecOptions::Command command) {
  return [&into, command](std::string_view, std::string_view) {
    into = command;
    return std::string();
  };
}

// The program's own options, then the shared ones, into options.
options::CommandLine Declare(RecOptions& o) {
  options::CommandLine line(kProgram, kSynopsis);
  RecSettings& s = o.settings;
  line.Value({"--device"}, "NAME|INDEX",
             "the device to record from: its index or name in --list-devices, or a part of the "
             "name that fits one device only; the system's default device (the list's first) "
             "when not given",
             Text(s.device, "takes a device's index or name"));
  line.Value({"--line"}, "NAME",
             "the device's input line to record from, by name or a part of one; the line it "
             "records from now when not given",
             Text(s.line, "takes a line's name"));
  line.Value({"--volume"}, "PERCENT", "the line's recording volume, " + kVolume.Text(),
             [&s](std::string_view, std::string_view value) {
               s.volumePercent = kVolume.Read(value);
               return s.volumePercent ? std::string() : "takes " + kVolume.Expected();
             });
  line.Value({"--duration"}, "TIME",
             "stop after exactly this much: seconds (90, 1.5) or with units (1.5s, 10m, 1h30m); "
             "until a stop is asked for when not given",
             [&s](std::string_view, std::string_view value) {
               s.seconds = ParseSeconds(value);
               return s.seconds ? std::string()
                                : "takes a time above 0: seconds (90, 1.5) or with units "
                                  "(1.5s, 10m, 1h30m)";
             });
  o.effects.Declare(line);
  line.Flag({"-q", "--quiet"}, "no status line and no summary: nothing but errors",
            [&s](std::string_view, std::string_view) {
              s.quiet = true;
              return std::string();
            });
  line.Flag({"--list-devices"}, "list the devices and their input lines, then exit",
            Sets(o.command, RecOptions::Command::ListDevices));
  line.Flag({"-h", "--help"}, "show this text", Sets(o.command, RecOptions::Command::Help));
  line.Flag({"--version"}, "show the version", Sets(o.command, RecOptions::Command::Version));
  return line;
}

// The take is recorded in the output's rate and channels; a format that 16-bit PCM of those does
// not convert into is refused with what was asked.
std::optional<std::string> ChooseOutput(RecOptions& o) {
  o.output = o.effects.OutputSetup(RecOptions::kDefaultRate, RecOptions::kDefaultChannels);
  o.settings.rate = static_cast<std::int32_t>(o.output.rate);
  o.settings.channels = static_cast<std::int16_t>(o.output.channels);
  const auto capture = WaveFormat::MakePcm(o.output.rate, o.output.channels, 16);
  const auto matched =
      platform::CodecFormats::Match(capture, platform::CodecFormats::Record(o.output));
  if (matched && *matched == o.output) return std::nullopt;
  return "no conversion from 16-bit PCM into " + o.effects.Describe(o.output);
}

} // namespace

std::optional<RecOptions> RecOptions::Parse(std::span<const char* const> args, std::string& error) {
  RecOptions o;
  const auto files = Declare(o).Parse(args, error);
  if (!files) return std::nullopt;
  if (o.command != Command::Record) return o;
  if (files->size() != 1) {
    error = files->empty() ? "OUTPUT is missing" : "only one OUTPUT is recorded at a time";
    return std::nullopt;
  }
  o.settings.output = files->front();
  if (auto refusal = ChooseOutput(o)) {
    error = *refusal;
    return std::nullopt;
  }
  o.settings.effects = [effects = o.effects](clsDSP& chain) { effects.ApplyTo(chain); };
  return o;
}

std::string RecOptions::HelpText() {
  RecOptions unused;
  const auto line = Declare(unused);
  return line.UsageLine() +
         "\n\n"
         "Records from a sound input to OUTPUT, a WAV file, through the same engine,\n"
         "effects and encoder as the Corbelle window, with no display: 16-bit PCM at\n"
         "44100 Hz in stereo from the system's default device unless the options say\n"
         "otherwise. --rate and --mono or --stereo choose the recording's rate and\n"
         "channels, which the file keeps; each effect option switches its effect on.\n"
         "Ctrl+C (SIGINT), SIGTERM or SIGHUP stop the recording as the Stop button does,\n"
         "and the file is complete.\n"
         "\n"
         "On a terminal one line shows the elapsed time, the file size, a level bar per\n"
         "channel and the frames the device lost, and a summary line is left at the end;\n"
         "with --quiet or when standard error is not a terminal, only errors are written.\n"
         "\n"
         "Options:\n" +
         line.OptionsHelp() +
         "\n"
         "Exit status: 0 the take ended as asked (its duration, or a stop), 1 nothing\n"
         "could be recorded (device, file), 2 bad command line (nothing is opened), 3 the\n"
         "take ended early on an error (write error, lost device, conversion) and its\n"
         "file holds what came.\n";
}

std::string RecOptions::UsageMessage(const std::string& error) {
  return options::CommandLine(kProgram, kSynopsis).UsageMessage(error);
}

} // namespace corbelle::rec
