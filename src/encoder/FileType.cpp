#include "encoder/FileType.h"

#include <algorithm>
#include <cctype>

namespace corbelle {

using platform::SoundFileType;

const std::vector<FileType>& FileType::All() {
  // FLAC level 5 and Vorbis quality 5 are their tools' own defaults; Opus at 96 kbit/s and MP3
  // at 128 kbit/s are transparent enough for speech and most music in stereo.
  static const std::vector<FileType> types{
      {"WAV", "wav", std::nullopt, 0, ""},
      {"FLAC", "flac", SoundFileType::Flac, 5, "flac"},
      {"Ogg Vorbis", "ogg", SoundFileType::Vorbis, 5, "vorbis"},
      {"Opus", "opus", SoundFileType::Opus, 96, "opus"},
      {"MP3", "mp3", SoundFileType::Mp3, 128, "mp3"},
  };
  return types;
}

std::optional<FileType> FileType::OfName(const std::string& name) {
  const auto dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return std::nullopt;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& type : All())
    if (type.extension == extension) return type;
  return std::nullopt;
}

const FileType& FileType::Of(SoundFileType sound) {
  return *std::find_if(All().begin(), All().end(),
                       [sound](const FileType& type) { return type.sound == sound; });
}

} // namespace corbelle
