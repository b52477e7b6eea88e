/*
 * Turns the command line of the recorder into a RecOptions. Declare binds each option to a handler
 * that writes straight into the object and returns an empty string, or the reason for refusing the
 * value. Parse runs the handlers and then makes the checks that need more than one option: the
 * number of outputs, the channels, sound activation, and whether the output's type, rate and
 * format go together. The help text is made from the same declarations, run on a throwaway object.
 * Handlers keep references into the object, so it must stay alive and in place while its command
 * line is in use.
 */
#include "corbelle-rec/RecOptions.h"

#include "common/WaveFormat.h"
#include "corbelle-rec/TimeText.h"
#include "engine/TakeLimits.h"
#include "options/CommandLine.h"
#include "options/FormatFit.h"
#include "options/OptionRange.h"

#include <charconv>
#include <cstdio>

namespace corbelle::rec {

namespace {

constexpr const char* kProgram = "corbelle-rec";
// Written by hand, unlike the option list in the help, which comes from the declarations: an
// option added in Declare or DeclareTake has to be added here too.
constexpr const char* kSynopsis =
    "OUTPUT [--device NAME|INDEX] [--line NAME]\n"
    "                    [--volume PERCENT] [--rate HZ] [--mono|--stereo]\n"
    "                    [--channels N] [--pick LIST]\n"
    "                    [--also NAME [--gain DB]]... [--mix]\n"
    "                    [--format NAME[:SETTING]] [--bits BITS] [--amplify DB]\n"
    "                    [--echo MS:FACTOR] [--phase-shift[=...]] [--eq G0,...,G6]\n"
    "                    [--duration TIME] [--pre-record TIME]\n"
    "                    [--start-at HH:MM[:SS]] [--stop-at HH:MM[:SS]]\n"
    "                    [--max-size SIZE] [--sound-activated DB[:HOLD]]\n"
    "                    [--pre-roll TIME] [--split-every TIME|SIZE]\n"
    "                    [--split-on-pause] [--force] [--quiet]\n"
    "       corbelle-rec --list-devices | --help | --version";

// The help text, the check and the refusal of each option all draw on its range here, so a changed
// bound changes the three together.
constexpr options::OptionRange kVolume{0, 100, "%", false};
constexpr options::OptionRange kInputGain{-60, 12, "dB", false};

using Handler = options::CommandLine::Handler;

// A handler that stores the text as it is; an empty one is refused with why.
Handler Text(std::string& into, const char* why) {
  // The target is captured by reference and must outlive the handler; why is only a pointer, which
  // the string literals passed here satisfy. The text is stored even when it is refused.
  return [&into, why](std::string_view, std::string_view value) {
    into = value;
    return into.empty() ? std::string(why) : std::string();
  };
}

Handler Sets(RecOptions::Command& into, RecOptions::Command command) {
  // Each call overwrites the command, so of several such flags the last one handled decides.
  return [&into, command](std::string_view, std::string_view) {
    into = command;
    return std::string();
  };
}

// Used in the refusals only. The help of --duration spells out the same forms itself, so a change
// here needs one there.
constexpr const char* kTimeForm = "seconds (90, 1.5) or with units (1.5s, 10m, 1h30m)";

// "60 s", for the longest time an option takes.
std::string SecondsText(double seconds) {
  char text[32];
  // %g drops needless zeros: 60.0 gives "60 s" and 2.5 gives "2.5 s".
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// A time above 0 and at most longest; nothing for anything else, with why in error.
std::optional<double> ReadSecondsUpTo(std::string_view value, double longest, std::string& error) {
  const auto seconds = ParseSeconds(value);
  // The limit itself is allowed: with a longest of 60, 60 passes and 60.5 is refused.
  if (seconds && *seconds <= longest) return seconds;
  error = "takes a time above 0 and up to " + SecondsText(longest) + ": " + kTimeForm;
  return std::nullopt;
}

// A handler that reads a time up to longest into into.
Handler SecondsUpTo(double& into, double longest) {
  // On a refusal the target keeps its earlier value, because it is assigned only when a time was
  // read.
  return [&into, longest](std::string_view, std::string_view value) {
    std::string error;
    if (const auto seconds = ReadSecondsUpTo(value, longest, error)) into = *seconds;
    return error;
  };
}

Handler TimeOfDay(std::optional<int>& into) {
  return [&into](std::string_view, std::string_view value) {
    into = ParseTimeOfDay(value);
    // Tests whether a time was read, not its value, so a time of day stored as 0 is accepted like
    // any other.
    return into ? std::string() : std::string("takes a time of day, HH:MM or HH:MM:SS");
  };
}

// "-120 to 0 dBFS", the levels --sound-activated takes.
std::string ThresholdRange() {
  // The casts keep std::to_string from printing six decimals, -120.000000 for -120. They also cut
  // off any fraction, so the text is exact only for limits in whole dB.
  return std::to_string(static_cast<int>(TakeLimits::kMinThresholdDb)) + " to " +
         std::to_string(static_cast<int>(TakeLimits::kMaxThresholdDb)) + " dBFS";
}

// DB[:HOLD]: a level in dBFS and the hold time, in the ranges of TakeLimits.
std::string ReadSoundActivated(TakeOptions& take, std::string_view value) {
  const auto colon = value.find(':');
  // Without a colon the position is npos and substr takes the whole text. "-30:1.5s" is split into
  // "-30" and "1.5s".
  const std::string_view db = value.substr(0, colon);
  double level = 0;
  const auto [end, ec] = std::from_chars(db.data(), db.data() + db.size(), level);
  const std::string form = "takes a level from " + ThresholdRange() +
                           " and an optional hold time up to " +
                           SecondsText(TakeLimits::kMaxHoldSeconds) + " (-30, -30:1.5s)";
  // The range is tested as a negated "inside" so that NaN, which from_chars can read from "nan",
  // is refused: its comparisons are all false. The end check refuses trailing text such as
  // "-30dB".
  if (ec != std::errc{} || end != db.data() + db.size() ||
      !(level >= TakeLimits::kMinThresholdDb && level <= TakeLimits::kMaxThresholdDb))
    return form;
  take.thresholdDb = level;
  // Without a hold part, holdSeconds stays as it was.
  if (colon == std::string_view::npos) return {};
  std::string error;
  const auto hold = ReadSecondsUpTo(value.substr(colon + 1), TakeLimits::kMaxHoldSeconds, error);
  // The reason from ReadSecondsUpTo is dropped for the form of the whole value, which names the
  // limits of both halves.
  if (!hold) return form;
  take.holdSeconds = *hold;
  return {};
}

// The options of a take that runs on its own: the timer, sound activation and splits.
void DeclareTake(options::CommandLine& line, RecSettings& s) {
  // A handler that captures this reference by reference is bound to the TakeOptions itself, not to
  // this local name, so it stays valid after the function returns, for as long as the settings
  // live.
  TakeOptions& take = s.plan.take;
  line.Value({"--start-at"}, "HH:MM[:SS]",
             "write nothing before this time of day (its next coming); the levels show meanwhile",
             TimeOfDay(s.plan.startAt));
  line.Value({"--stop-at"}, "HH:MM[:SS]",
             "stop at this time of day (its next coming after the start)",
             TimeOfDay(s.plan.stopAt));
  line.Value({"--max-size"}, "SIZE",
             "stop before the take's files together pass SIZE: bytes, or with K, M or G (650MB)",
             [&take](std::string_view, std::string_view value) {
               const auto bytes = ParseBytes(value);
               take.maxBytes = bytes.value_or(0);
               return bytes ? std::string() : std::string("takes a size: 650MB, 1.5G, 100000");
             });
  line.Value({"--sound-activated"}, "DB[:HOLD]",
             "write while the level is DB (" + ThresholdRange() +
                 ") or more, and HOLD (2s, up to " + SecondsText(TakeLimits::kMaxHoldSeconds) +
                 ") after",
             [&take](std::string_view, std::string_view value) {
               return ReadSoundActivated(take, value);
             });
  line.Value({"--pre-roll"}, "TIME",
             "with --sound-activated: write this much of the input (up to " +
                 SecondsText(TakeLimits::kMaxPreRollSeconds) + ") before each start of sound",
             SecondsUpTo(take.preRollSeconds, TakeLimits::kMaxPreRollSeconds));
  line.Value({"--split-every"}, "TIME|SIZE",
             "a new file every TIME, or every SIZE (ending in B: 100MB): take-0001.wav, "
             "take-0002.wav...",
             [&take](std::string_view, std::string_view value) {
               // The last letter decides, since m is also the unit for minutes: "100MB" is a size,
               // but "100M" goes to the time parser, although --max-size takes it as bytes. Size
               // and time have fields of their own, and setting one does not clear the other.
               if (!value.empty() && (value.back() == 'B' || value.back() == 'b')) {
                 take.splitBytes = ParseBytes(value).value_or(0);
                 // A size that cannot be read becomes 0 and is refused together with a real 0.
                 return take.splitBytes > 0 ? std::string() : std::string("takes a size: 100MB");
               }
               const auto seconds = ParseSeconds(value);
               take.splitSeconds = seconds.value_or(0);
               return seconds ? std::string()
                              : std::string("takes a time (") + kTimeForm + ") or a size (100MB)";
             });
  line.Flag({"--force"},
            "let a split take replace an earlier take's parts beside OUTPUT, which it is refused "
            "without",
            [&s](std::string_view, std::string_view) {
              s.force = true;
              return std::string();
            });
  line.Flag({"--split-on-pause"}, "with --sound-activated: a new file at every pause",
            [&take](std::string_view, std::string_view) {
              take.splitOnPause = true;
              return std::string();
            });
}

// The program's own options, then the shared ones, into options.
options::CommandLine Declare(RecOptions& o) {
  // The handlers refer to the options object and never to this local, so the line can be returned
  // by value. The options object must not move until parsing is over.
  options::CommandLine line(kProgram, kSynopsis);
  RecSettings& s = o.settings;
  line.Value({"--device"}, "NAME|INDEX",
             "its index or name in --list-devices, or a part of a name; the system's default "
             "when not given",
             Text(s.device, "takes a device's index or name"));
  line.Value({"--line"}, "NAME",
             "the device's input line, by name or a part of one; the one it records from now "
             "when not given",
             Text(s.line, "takes a line's name"));
  line.Value({"--volume"}, "PERCENT", "the line's recording volume, " + kVolume.Text(),
             [&s](std::string_view, std::string_view value) {
               s.volumePercent = kVolume.Read(value);
               // Checks that a value is present rather than its truth, so a volume of 0 percent is
               // accepted.
               return s.volumePercent ? std::string() : "takes " + kVolume.Expected();
             });
  line.Value({"--also"}, "NAME",
             "one more input on one clock: a line or a device as --line, --device; repeatable",
             [&s](std::string_view, std::string_view value) {
               // Each --also appends an entry at 0 dB, which gives a following --gain an entry to
               // change. The order on the command line becomes the order of the list.
               s.also.push_back({"", std::string(value), 0.0});
               return value.empty() ? std::string("takes a line's or a device's name")
                                    : std::string();
             });
  line.Value({"--gain"}, "DB", "after an --also: that input's gain, " + kInputGain.Text(),
             [&s](std::string_view, std::string_view value) {
               // back() on an empty vector is undefined, so this test comes first. In "--also A
               // --gain -6 --also B", A gets -6 dB and B stays at 0; a second --gain after the
               // same --also replaces the first.
               if (s.also.empty()) return std::string("goes after the --also whose gain it is");
               const auto gain = kInputGain.Read(value);
               if (gain) s.also.back().gainDb = *gain;
               return gain ? std::string() : "takes " + kInputGain.Expected();
             });
  line.Flag({"--mix"},
            "mix the inputs into --channels; else each input's channels after the first's",
            [&s](std::string_view, std::string_view) {
              s.mix = true;
              return std::string();
            });
  line.Value({"--pre-record"}, "TIME",
             "keep the last TIME heard (up to " + SecondsText(TakeLimits::kMaxPreRollSeconds) +
                 ") until SIGUSR1 or Enter starts the take with them",
             SecondsUpTo(s.preRecordSeconds, TakeLimits::kMaxPreRollSeconds));
  line.Value({"--duration"}, "TIME",
             "stop after exactly this long: seconds (90, 1.5) or with units (1.5s, 10m, 1h30m)",
             [&s](std::string_view, std::string_view value) {
               // No longest time applies here, unlike --pre-record and --pre-roll, which go
               // through SecondsUpTo.
               s.seconds = ParseSeconds(value);
               return s.seconds ? std::string() : std::string("takes a time above 0: ") + kTimeForm;
             });
  DeclareTake(line, s);
  o.effects.Declare(line);
  // The channel options are handed the effects' channel count as well, so both objects have a say
  // in it; Parse calls Settle once all options are read.
  o.channels.Declare(line, o.effects.channels);
  line.Flag({"-q", "--quiet"}, "no status line and no summary: nothing but errors",
            [&s](std::string_view, std::string_view) {
              s.quiet = true;
              return std::string();
            });
  line.Flag({"--list-devices"}, "list the devices and their input lines, then exit",
            Sets(o.command, RecOptions::Command::ListDevices));
  line.Flag({"-h", "--help"}, "show this text", Sets(o.command, RecOptions::Command::Help));
  line.Flag({"-v", "--version"}, "show the version", Sets(o.command, RecOptions::Command::Version));
  return line;
}

// The take is recorded in the output's rate and channels; a format that does not fit the
// output's extension, an MP3 file's bit rate the rate does not have, or a format that 16-bit PCM
// of those does not convert into, is refused with what was asked.
std::optional<std::string> ChooseOutput(RecOptions& o) {
  // Standard output has no extension: a codec's --format chooses its type there.
  const bool standardOutput = o.settings.output == RecSettings::kStandardOutput;
  // The codec picks the type only for standard output. For a file the name decides, even when
  // --format names a codec, and Misfit then judges the pair. A name that gives no type is taken as
  // WAV.
  o.type = standardOutput && o.effects.format.sound
               ? FileType::Of(*o.effects.format.sound)
               : FileType::OfName(o.settings.output).value_or(FileType::Wav());
  if (standardOutput && o.settings.plan.take.Splits())
    return "standard output (-) is one stream: it cannot be split into files";
  // This check needs only the format and the type. The one for the rate has to wait until
  // OutputSetup has settled the rate below.
  const std::string misfit = options::FormatFit::Misfit(o.effects.format, o.type);
  if (!misfit.empty()) return misfit;
  // A sound file's codec is its own: the WAV record only carries the capture's rate and channels.
  options::EffectOptions asked = o.effects;
  // Only the copy loses its format: RateMisfit and Describe below still need what was asked, and
  // so do the effects that Parse hands on to the chain.
  if (!o.type.IsWav()) asked.format = {};
  o.output = asked.OutputSetup(RecOptions::kDefaultRate, RecOptions::kDefaultChannels);
  // Rate and channels are taken back from the finished record, so the capture and the output
  // cannot disagree about them.
  o.settings.rate = static_cast<std::int32_t>(o.output.rate);
  o.settings.channels = static_cast<std::int16_t>(o.output.channels);
  if (auto why = options::FormatFit::RateMisfit(o.effects.format, o.type, o.output.rate);
      !why.empty())
    return why;
  // The capture side of the conversion: by default 44100 Hz, 2 channels of 16 bits, thus 4 bytes a
  // frame and 176400 bytes a second.
  const auto capture = WaveFormat::MakePcm(o.output.rate, o.output.channels, 16);
  const auto matched =
      platform::CodecFormats::Match(capture, platform::CodecFormats::Record(o.output));
  // A match that differs from the record asked for counts as a refusal too, since the take would
  // otherwise be written in another format. An empty result from this function means that the
  // output is accepted.
  if (matched && *matched == o.output) return std::nullopt;
  return "no conversion from 16-bit PCM into " + o.effects.Describe(o.output);
}

} // namespace

std::optional<RecOptions> RecOptions::Parse(std::span<const char* const> args, std::string& error) {
  RecOptions o;
  // The command line is a temporary that ends with this statement, and its handlers with it, so no
  // reference into o is left when o is returned.
  const auto files = Declare(o).Parse(args, error);
  if (!files) return std::nullopt;
  // Help, version and device listing need no OUTPUT and leave here, before type, output and
  // settings.effects are filled in. A caller has to look at command before using those.
  if (o.command != Command::Record) return o;
  if (files->size() != 1) {
    error = files->empty() ? "OUTPUT is missing" : "only one OUTPUT is recorded at a time";
    return std::nullopt;
  }
  o.settings.output = files->front();
  // Comes before ChooseOutput, which builds the output record from the same effects object. The
  // assignment also leaves error empty when the channels agree.
  if (error = o.channels.Settle(o.effects.channels); !error.empty()) return std::nullopt;
  o.settings.pick = o.channels.pick;
  const TakeOptions& take = o.settings.plan.take;
  // Tested after parsing because the options may come in either order: --pre-roll can stand before
  // the --sound-activated it needs. When both dependent options are given without it, the message
  // names --split-on-pause.
  if (!take.thresholdDb && (take.preRollSeconds > 0 || take.splitOnPause)) {
    error = std::string(take.splitOnPause ? "--split-on-pause" : "--pre-roll") +
            " goes with --sound-activated";
    return std::nullopt;
  }
  if (auto refusal = ChooseOutput(o)) {
    error = *refusal;
    return std::nullopt;
  }
  // The chain setup holds its own copy of the effects, since o is local and a reference to it
  // would dangle after the return. Changes made to o.effects after this line would not reach the
  // chain.
  o.settings.effects = [effects = o.effects](clsDSP& chain) { effects.ApplyTo(chain); };
  return o;
}

std::string RecOptions::HelpText() {
  RecOptions unused;
  // No handler runs here; the declarations serve only for their names and help texts. The options
  // object is declared first so that it outlives the references the handlers hold.
  const auto line = Declare(unused);
  return line.UsageLine() +
         "\n\n"
         "Records from a sound input to OUTPUT, a WAV file or, by its extension, a FLAC,\n"
         "Ogg Vorbis, Opus or MP3 file, through the same engine, effects and encoder as\n"
         "the Corbelle window, with no display: 16-bit PCM at 44100 Hz in stereo from the\n"
         "system's default device unless the options say otherwise. Each effect option\n"
         "switches its effect on. Ctrl+C, SIGTERM or SIGHUP stop the take as Stop does;\n"
         "SIGUSR1 or the m key on the terminal drops a marker, kept in the file and in\n"
         "OUTPUT's label file (take.txt: start, end and text, tab-separated seconds).\n"
         "On a terminal a status line shows the take; a summary line is left at its end.\n"
         "While it records, the desktop is asked not to suspend or go idle, as the window\n"
         "asks it (the inhibit portal, else the login manager); without a bus it records.\n"
         "\n"
         "Options:\n" +
         line.OptionsHelp() +
         "\n"
         "OUTPUT - is standard output: a WAV stream, or the stream of a codec's --format.\n"
         "An existing OUTPUT stays as it is until the take's first block is written.\n"
         "The first device is the sound server's (PipeWire or PulseAudio);\n"
         "CORBELLE_CAPTURE sets the capture backends tried: pipewire,pulse,alsa,null.\n"
         "\n"
         "Exit status: 0 the take ended as asked, 1 nothing was recorded, 2 bad command\n"
         "line, 3 the take ended early on an error (its file holds what came).\n"
         "\n"
         "The manual page (man corbelle-rec) says the rest: the devices and their lines,\n"
         "each option's values, the status line, split files and their names, the size\n"
         "forecast, standard output and pipes.\n";
}

std::string RecOptions::UsageMessage(const std::string& error) {
  // Built from the program name and synopsis alone: no options are declared, so the message cannot
  // draw on their help texts.
  return options::CommandLine(kProgram, kSynopsis).UsageMessage(error);
}

} // namespace corbelle::rec
