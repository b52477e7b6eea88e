/*
 * Checks a chosen output format and sample depth against the file type that will hold them, and
 * passes what fits to the encoder. Misfit and RateMisfit return an empty string for a fit and
 * otherwise the finished refusal text. Setting alone decides which number was asked for, so the
 * rate check and Choose act on the same value. Choose refuses nothing itself, so the two checks
 * belong before it.
 */
#include "options/FormatFit.h"

#include <algorithm>
#include <cctype>

namespace corbelle::options {

namespace {

// Whether format names type's own codec; pcm16 without a setting is no choice at all.
bool OwnCodec(const EffectOptions::Format& format, const FileType& type) {
  return format.name == type.codec;
}

bool Given(const EffectOptions::Format& format) {
  return format.name != "pcm16" || format.kbps != 0;
}

// The types with a choice of depth: ".flac".
std::string DepthTypes() {
  // One such type gives ".flac"; further ones are joined with " and ".
  std::string text;
  for (const auto& type : FileType::All())
    if (!type.depth.bits.empty()) text += (text.empty() ? "." : " and .") + type.extension;
  return text;
}

// A type with depths that lacks this one is told only that; a type without depths is told which
// types take --bits, and WAV also where its depth comes from.
std::string BitsMisfit(const EffectOptions::Format& format, const FileType& type) {
  if (format.bits == 0 || type.HasDepth(format.bits)) return "";
  if (!type.depth.bits.empty())
    return "--bits " + std::to_string(format.bits) + " does not fit a ." + type.extension + " file";
  return "--bits does not fit a ." + type.extension + " file; it is for " + DepthTypes() +
         " files" + (type.IsWav() ? " (a .wav file's depth is its --format)" : "");
}

} // namespace

std::string FormatFit::Misfit(const EffectOptions::Format& format, const FileType& type) {
  // The depth is tested first, so when both options misfit the refusal speaks of --bits.
  if (const std::string bits = BitsMisfit(format, type); !bits.empty()) return bits;
  if (type.IsWav()) {
    if (!format.sound) return "";
    return "--format " + format.name + " does not fit a .wav file; it is for ." +
           FileType::Of(*format.sound).extension + " files";
  }
  if (OwnCodec(format, type) || !Given(format)) return "";
  return "--format " + format.name + " does not fit a ." + type.extension +
         " file, which takes --format " + type.codec + ":" + type.setting.word;
}

std::optional<std::int32_t> FormatFit::Setting(const EffectOptions::Format& format,
                                               const FileType& type) {
  if (type.IsWav() || !OwnCodec(format, type)) return std::nullopt;
  // Unset is -1 here, so a setting of 0 counts as given, while kbps marks unset with 0: setting -1
  // with kbps 192 yields 192.
  if (format.setting >= 0) return format.setting;
  if (format.kbps != 0) return static_cast<std::int32_t>(format.kbps);
  return std::nullopt;
}

std::string FormatFit::RateMisfit(const EffectOptions::Format& format, const FileType& type,
                                  std::uint32_t rate) {
  const auto asked = Setting(format, type);
  if (type.setting.atRate == nullptr || !asked) return "";
  const auto offered = type.Choices(rate);
  if (std::find(offered.begin(), offered.end(), *asked) != offered.end()) return "";
  std::string list;
  for (const std::int32_t value : offered)
    list += (list.empty() ? "" : ", ") + std::to_string(value);
  std::string label = type.setting.label;
  // The label stands in mid-sentence, hence the lower case. It must not be empty, and the cast
  // keeps a negative char out of tolower, where it would be undefined.
  label.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(label.front())));
  return "--format " + type.codec + ":" + std::to_string(*asked) + " is no " + label + " " +
         type.name + " has at " + std::to_string(rate) + " Hz, where it has " +
         (list.empty() ? std::string("none") : list + " " + type.setting.unit);
}

void FormatFit::Choose(const EffectOptions::Format& format, const FileType& type,
                       FileTypeEncoder& encoder) {
  encoder.ChooseType(type);
  SoundFileEncoder* sound = encoder.Sound();
  // WAV leaves before type.sound is dereferenced below; every other type must have it set.
  if (type.IsWav() || sound == nullptr) return;
  // Chosen again, so a type chosen before starts from its default too.
  sound->SetType(*type.sound);
  if (const auto setting = Setting(format, type)) sound->SetSetting(*setting);
  if (format.bits != 0) sound->SetBits(format.bits);
}

} // namespace corbelle::options
