#include "corbelle-fx/FxOptions.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace corbelle::fx {

namespace {

template <typename T> bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Fills values from a list of exactly values.size() floats separated by separator.
bool ParseFloats(std::string_view text, char separator, std::span<float> values) {
  const auto parts = Split(text, separator);
  if (parts.size() != values.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!ParseNumber(parts[i], values[i])) return false;
  return true;
}

bool ParsePhaseShift(std::string_view text, FxOptions::PhaseShift& p) {
  float v[6];
  if (!ParseFloats(text, ':', v)) return false;
  p = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool ParseEcho(std::string_view text, FxOptions::Echo& echo) {
  const auto parts = Split(text, ':');
  return parts.size() == 2 && ParseNumber(parts[0], echo.lengthMs) &&
         ParseNumber(parts[1], echo.factor);
}

bool ParseFormat(std::string_view text, FxOptions::Format& format) {
  const auto parts = Split(text, ':');
  const auto& names = FxOptions::FormatNames();
  if (parts.size() > 2 || std::find(names.begin(), names.end(), parts[0]) == names.end())
    return false;
  format.name = std::string(parts[0]);
  format.kbps = 0;
  // MP3 and Opus take a bit rate, FLAC a compression level and Vorbis a quality, from 0.
  const bool rated = format.name == "mp3" || format.name == "opus";
  const bool leveled = format.name == "flac" || format.name == "vorbis";
  format.setting = parts.size() == 2;
  return parts.size() == 1 ||
         ((rated || leveled) && ParseNumber(parts[1], format.kbps) && (leveled || format.kbps > 0));
}

// Walks the arguments; each option's value is the rest after '=' or the next argument.
class Parser {
public:
  Parser(std::span<const char* const> args, std::string& error) : args_(args), error_(error) {}

  std::optional<FxOptions> Run() {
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
    if (options_.help) return options_;
    if (files.size() != 2) return Fail("expected INPUT.wav and OUTPUT.wav");
    options_.input = files[0];
    options_.output = files[1];
    return options_;
  }

private:
  bool Option(std::string_view arg) {
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    inlineValue_ = eq == std::string_view::npos ? std::nullopt : std::optional(arg.substr(eq + 1));
    if (name == "--help" || name == "-h") return options_.help = true;
    if (name == "--stats") return options_.stats = true;
    if (name == "--mono" || name == "--stereo") {
      options_.channels = name == "--mono" ? 1 : 2;
      return true;
    }
    if (name == "--phase-shift") return PhaseShiftOption();
    std::string_view value;
    if (name == "--amplify" && Value(name, value)) {
      std::int32_t db = 0;
      if (!ParseNumber(value, db)) return Bad(name, value, "a whole number of dB");
      options_.amplifyDb = db;
      return true;
    }
    if (name == "--echo" && Value(name, value)) {
      FxOptions::Echo echo;
      if (!ParseEcho(value, echo)) return Bad(name, value, "MS:FACTOR");
      options_.echo = echo;
      return true;
    }
    if (name == "--eq" && Value(name, value)) {
      std::array<float, FxOptions::kBands> gains{};
      if (!ParseFloats(value, ',', gains)) return Bad(name, value, "seven gains G0,...,G6 in dB");
      options_.equalizerGains = gains;
      return true;
    }
    if (name == "--format" && Value(name, value)) {
      if (!ParseFormat(value, options_.format))
        return Bad(name, value,
                   "pcm8, pcm16, float, alaw, mulaw, ima-adpcm, ms-adpcm, gsm or mp3[:KBPS]");
      return true;
    }
    if (name == "--rate" && Value(name, value)) {
      std::int32_t rate = 0;
      if (!ParseNumber(value, rate) || rate < 1) return Bad(name, value, "a rate in Hz");
      options_.rate = rate;
      return true;
    }
    if (name == "--amplify" || name == "--echo" || name == "--eq" || name == "--format" ||
        name == "--rate")
      return false;
    error_ = "unknown option " + std::string(arg);
    return false;
  }

  // The values are optional: a following argument is taken only when it is such a list.
  bool PhaseShiftOption() {
    options_.phaseShift = true;
    FxOptions::PhaseShift p;
    if (inlineValue_) {
      if (!ParsePhaseShift(*inlineValue_, p))
        return Bad("--phase-shift", *inlineValue_, "DRY:WET:FEEDBACK:RATE:RANGE:FREQ");
      options_.phaseShiftValues = p;
    } else if (index_ + 1 < args_.size() && ParsePhaseShift(args_[index_ + 1], p)) {
      options_.phaseShiftValues = p;
      ++index_;
    }
    return true;
  }

  bool Value(std::string_view name, std::string_view& value) {
    if (inlineValue_) {
      value = *inlineValue_;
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

  std::optional<FxOptions> Fail(const std::string& message) {
    error_ = message;
    return std::nullopt;
  }

  std::span<const char* const> args_;
  std::string& error_;
  std::size_t index_ = 0;
  std::optional<std::string_view> inlineValue_;
  FxOptions options_;
};

} // namespace

const std::vector<std::string>& FxOptions::FormatNames() {
  static const std::vector<std::string> names = {"pcm8",  "pcm16",     "float",    "alaw",
                                                 "mulaw", "ima-adpcm", "ms-adpcm", "gsm",
                                                 "mp3",   "flac",      "vorbis",   "opus"};
  return names;
}

std::optional<FxOptions> FxOptions::Parse(std::span<const char* const> args, std::string& error) {
  return Parser(args, error).Run();
}

std::string FxOptions::HelpText() {
  return "Usage: corbelle-fx INPUT OUTPUT.{wav,flac,ogg,opus,mp3} [options]\n"
         "\n"
         "Runs a sound file (WAV of any sample format, FLAC, Ogg Vorbis, AIFF, ...) as 16-bit\n"
         "samples through the recorder's effect chain, in blocks of 5120 samples as a recording\n"
         "would, and writes a WAV file through the recorder's encoder: 16-bit PCM of the same\n"
         "rate and channels unless --format, --rate or --mono/--stereo say otherwise.\n"
         "The output's extension chooses the file type: .wav (also for a name without one),\n"
         ".flac, .ogg (Vorbis), .opus (always 48000 Hz) or .mp3; all but WAV keep the input's\n"
         "rate and channels and carry the title, date and encoder as tags.\n"
         "Each option switches its effect on; the chain applies amplifier, echo, phase shift and\n"
         "equalizer in that order.\n"
         "\n"
         "Options:\n"
         "  --amplify DB            amplifier gain in whole dB (e.g. 3, -6)\n"
         "  --echo MS:FACTOR        echo delay in milliseconds and feedback factor (at most 0.9)\n"
         "  --phase-shift [DRY:WET:FEEDBACK:RATE:RANGE:FREQ]\n"
         "                          phase shifter; without values the defaults 1:1:0.5:1:4:100\n"
         "                          (sweep rate in sweeps per second, range in octaves,\n"
         "                          lowest frequency in Hz)\n"
         "  --eq G0,G1,G2,G3,G4,G5,G6\n"
         "                          seven-band equalizer gains in dB, band 0 (80 Hz) first\n"
         "  --format NAME[:KBPS]    output format: pcm8, pcm16, float, alaw, mulaw, ima-adpcm,\n"
         "                          ms-adpcm, gsm (8000 Hz mono) or mp3 (default 128 kbit/s)\n"
         "                          in a WAV file; flac:LEVEL (0-8, default 5) for .flac,\n"
         "                          vorbis:QUALITY (0-10, default 5) for .ogg, opus:KBPS\n"
         "                          (default 96) for .opus, mp3:KBPS (default 128) for .mp3\n"
         "  --rate HZ               output rate; PCM takes 8000, 11025, 16000, 22050, 32000,\n"
         "                          44100, 48000 or the input's; other formats the input's\n"
         "  --mono, --stereo        output channels (PCM; other formats keep the input's)\n"
         "  --stats                 print samples processed, seconds and real-time factor to\n"
         "                          stderr\n"
         "  -h, --help              show this text\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written or the chain refused a\n"
         "value (the output is then left as it was), 2 bad command line.\n";
}

} // namespace corbelle::fx
