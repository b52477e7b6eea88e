#pragma once

#include "encoder/FileType.h"
#include "encoder/FileTypeEncoder.h"
#include "options/EffectOptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corbelle::options {

// How the shared --format and --bits meet the output's file type, which the output's extension
// chooses: a FLAC, Ogg Vorbis, Opus or MP3 file takes its own codec with its setting and no
// other; a WAV file takes any codec but theirs (MP3 goes into WAV too); --bits fits only a type
// with a choice of depth (FLAC).
class FormatFit {
public:
  // "" when format fits a file of type; else the refusal, naming the format and the type.
  static std::string Misfit(const EffectOptions::Format& format, const FileType& type);
  // The codec setting format gives type; nothing where the type keeps its default.
  static std::optional<std::int32_t> Setting(const EffectOptions::Format& format,
                                             const FileType& type);
  // "" when the setting format asks of a type whose choices follow the rate (MP3's bit rates) is
  // one the type has at rate, or none is asked; else the refusal, with the ones it has there. The
  // type's default needs no check: it follows the rate to the nearest it has (the encoder's
  // FollowCapture), as in the window.
  static std::string RateMisfit(const EffectOptions::Format& format, const FileType& type,
                                std::uint32_t rate);
  // Makes type the encoder's next one, with format's setting and bits or the type's default.
  static void Choose(const EffectOptions::Format& format, const FileType& type,
                     FileTypeEncoder& encoder);
};

} // namespace corbelle::options
