#pragma once

#include "corbelle-rec/RecSession.h"
#include "encoder/FileType.h"
#include "options/ChannelOptions.h"
#include "options/EffectOptions.h"
#include "platform/codecs/acm/CodecFormats.h"

#include <optional>
#include <span>
#include <string>

namespace corbelle::rec {

// corbelle-rec's command line: its own options on top of the effect and format options every
// Corbelle program shares. Either a take's settings or one of the commands that record nothing.
struct RecOptions {
  enum class Command { Record, ListDevices, Help, Version };
  // The window's defaults.
  static constexpr std::int32_t kDefaultRate = 44100;
  static constexpr std::int16_t kDefaultChannels = 2;

  Command command = Command::Record;
  RecSettings settings;
  options::EffectOptions effects;
  options::ChannelOptions channels;
  // The file's format. The take is recorded at its rate and channels, so the encoder only
  // changes the sample format (GSM records 8000 Hz mono).
  platform::CodecSetup output;
  // The output's type by its extension, WAV for a name without a known one (standard output:
  // the type of a codec's --format); --format sets the codec's setting of the other types.
  FileType type = FileType::Wav();

  // Reads the arguments after the program's name; nothing on a usage error, with error set.
  static std::optional<RecOptions> Parse(std::span<const char* const> args, std::string& error);
  static std::string HelpText();
  // The error, the usage line and where to read more, for standard error.
  static std::string UsageMessage(const std::string& error);
};

} // namespace corbelle::rec
