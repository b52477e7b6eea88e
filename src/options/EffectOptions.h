#pragma once

#include "options/EffectParameterOptions.h"
#include "options/OptionRange.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {
class clsDSP;
}

namespace corbelle::options {

class CommandLine;

// The effect and output format options that every Corbelle program writing a take shares:
// --amplify, --echo, --phase-shift, --eq, --format, --bits, --rate and --mono/--stereo. A program
// declares them on its CommandLine beside its own; each value is checked as it is read, so a value
// the chain or the codec would not take never reaches them.
struct EffectOptions {
  static constexpr OptionRange kRateHz{1, 96000, "Hz", true};

  // The output format: a name of FormatNames(), for MP3 with a bit rate in kbit/s.
  struct Format {
    std::string name = "pcm16";
    platform::OutputCodec codec = platform::OutputCodec::Pcm16;
    std::uint32_t kbps = 0; // 0: the format's default
    // flac, vorbis and opus, the codecs of their own file types, and their setting (the FLAC
    // level, the Vorbis quality, the Opus bit rate); -1 for the type's default. mp3 is both.
    std::optional<platform::SoundFileType> sound;
    std::int32_t setting = -1;
    // --bits: the bits a sample of a file of a type with a choice of depth holds (FLAC: 16 or
    // 24); 0 when not given.
    std::uint16_t bits = 0;
    // Whether --format was given (its pcm16 is then no default a program may change).
    bool given = false;
  };
  static std::vector<std::string> FormatNames();
  // Every bit rate MP3 offers at one rate or another, in kbit/s.
  static std::vector<std::uint32_t> Mp3Bitrates();

  EffectParameterOptions parameters;
  Format format;
  std::optional<std::int32_t> rate;     // output rate; the source's when not given
  std::optional<std::int32_t> channels; // 1 for --mono, 2 for --stereo; the source's when not given

  // Adds the options to line; while line parses, each stores its value here, so this object
  // must stay where it is until the parse ends.
  void Declare(CommandLine& line);

  // Switches the chosen effects on with their values; the chain's rate and channels are the
  // caller's to set first. Throws what the chain's setters throw.
  void ApplyTo(clsDSP& chain) const;

  // The output asked for, from a source of rate and channels: what the options leave open
  // follows the source, except that GSM is always 8000 Hz mono and MP3 defaults to 128 kbit/s.
  platform::CodecSetup OutputSetup(std::int32_t sourceRate, std::int32_t sourceChannels) const;
  // "mp3 at 44100 Hz, 2 channels, 128 kbit/s"
  std::string Describe(const platform::CodecSetup& setup) const;
};

} // namespace corbelle::options
