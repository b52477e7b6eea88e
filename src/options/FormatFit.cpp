#include "options/FormatFit.h"

#include "platform/codecs/acm/CodecFormats.h"

#include <algorithm>

namespace corbelle::options {

namespace {

const char* SettingName(platform::SoundFileType type) {
  switch (type) {
  case platform::SoundFileType::Flac:
    return "LEVEL";
  case platform::SoundFileType::Vorbis:
    return "QUALITY";
  case platform::SoundFileType::Opus:
  case platform::SoundFileType::Mp3:
    break;
  }
  return "KBPS";
}

// Whether format names type's own codec; pcm16 without a setting is no choice at all.
bool OwnCodec(const EffectOptions::Format& format, const FileType& type) {
  return format.name == type.codec;
}

bool Given(const EffectOptions::Format& format) {
  return format.name != "pcm16" || format.kbps != 0;
}

} // namespace

std::string FormatFit::Misfit(const EffectOptions::Format& format, const FileType& type) {
  if (type.IsWav()) {
    if (!format.sound) return "";
    return "--format " + format.name + " does not fit a .wav file; it is for ." +
           FileType::Of(*format.sound).extension + " files";
  }
  if (OwnCodec(format, type) || !Given(format)) return "";
  return "--format " + format.name + " does not fit a ." + type.extension +
         " file, which takes --format " + type.codec + ":" + SettingName(*type.sound);
}

std::optional<std::int32_t> FormatFit::Setting(const EffectOptions::Format& format,
                                               const FileType& type) {
  if (type.IsWav() || !OwnCodec(format, type)) return std::nullopt;
  if (format.setting >= 0) return format.setting;
  if (format.kbps != 0) return static_cast<std::int32_t>(format.kbps);
  return std::nullopt;
}

std::string FormatFit::RateMisfit(const EffectOptions::Format& format, const FileType& type,
                                  std::uint32_t rate) {
  if (type.sound != platform::SoundFileType::Mp3 || !OwnCodec(format, type) || format.kbps == 0)
    return "";
  const auto offered = platform::CodecFormats::Mp3Bitrates(rate);
  if (std::find(offered.begin(), offered.end(), format.kbps) != offered.end()) return "";
  std::string list;
  for (const std::uint32_t kbps : offered)
    list += (list.empty() ? "" : ", ") + std::to_string(kbps);
  return "--format mp3:" + std::to_string(format.kbps) + " is no bit rate MP3 has at " +
         std::to_string(rate) + " Hz, where it has " +
         (list.empty() ? std::string("none") : list + " kbit/s");
}

void FormatFit::Choose(const EffectOptions::Format& format, const FileType& type,
                       FileTypeEncoder& encoder) {
  encoder.ChooseType(type);
  SoundFileEncoder* sound = encoder.Sound();
  if (type.IsWav() || sound == nullptr) return;
  // Chosen again, so a type chosen before starts from its default too.
  sound->SetType(*type.sound);
  if (const auto setting = Setting(format, type)) sound->SetSetting(*setting);
}

} // namespace corbelle::options
