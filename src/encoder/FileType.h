#pragma once

#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// A type a take can be written as: its name, its extension and, beside WAV, the sound-file
// stream with the setting a new take gets unless the user chooses another.
struct FileType {
  std::string name;
  std::string extension;
  std::optional<platform::SoundFileType> sound;
  std::int32_t defaultSetting = 0;
  // The codec's name where a command line chooses its setting ("flac:8"); "" for WAV.
  std::string codec;

  bool IsWav() const { return !sound.has_value(); }

  // WAV, FLAC, Ogg Vorbis, Opus, MP3, in the save dialog's order; WAV first, the default.
  static const std::vector<FileType>& All();
  static const FileType& Wav() { return All().front(); }
  // The type of a file name by its extension, in any case; nothing when it has no known one.
  static std::optional<FileType> OfName(const std::string& name);
  static const FileType& Of(platform::SoundFileType sound);

  bool operator==(const FileType& other) const { return extension == other.extension; }
};

} // namespace corbelle
