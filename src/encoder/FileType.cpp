/*
 * Holds the one table of file types a take can be written as and answers questions about them by
 * reading its rows. Each row joins plain data with pointers to the small functions above the
 * table, which describe a setting, guess a file's size and pick the sample format. The members of
 * FileType then work from their own row's fields, while the static lookups search the table by
 * extension, codec or sound type. Nothing here changes after the table is built, so calls need no
 * order.
 */
#include "encoder/FileType.h"

#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/FormatDescription.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace corbelle {

using platform::FormatDescription;
using platform::SoundFileSetup;
using platform::SoundFileType;

namespace {

// The setting is ignored: the text comes from the file's record alone.
std::string Sampled(const FileType&, const WaveFormat& file, std::int32_t) {
  return FormatDescription::Sampled(file.samplesPerSec, file.bitsPerSample, file.channels);
}

std::string Quality(const FileType&, const WaveFormat& capture, std::int32_t value) {
  return "quality " + std::to_string(value) + " " + FormatDescription::Channels(capture.channels);
}

// The bit rate, and the file's rate where it is not the capture's.
std::string BitRate(const FileType& type, const WaveFormat& capture, std::int32_t value) {
  const std::string text =
      type.ChoiceText(value) + " " + FormatDescription::Channels(capture.channels);
  // A rate of 0 means the file keeps the capture's, so only Opus, fixed at 48000, gets the rate in
  // brackets.
  if (type.fixedRate == 0) return text;
  return text + " (" + FormatDescription::Rate(type.fixedRate) + ")";
}

// Uncompressed frames; FLAC passes its input only by its frames' headers.
double Uncompressed(const SoundFileSetup& setup) { return setup.bits / 8.0 * setup.channels; }

// Float is tested first because the next test sends every tag other than PCM to 16-bit. PCM
// between the usual depths goes up to the next carrier: 20 bits become S24In4.
SampleFormat OfFileSamples(const WaveFormat& file) {
  constexpr std::uint16_t kTagFloat = 3;
  if (file.formatTag == kTagFloat) return SampleFormat::F32;
  if (file.formatTag != WaveFormat::kTagPcm || file.bitsPerSample <= 16) return SampleFormat::S16;
  return file.bitsPerSample <= 24 ? SampleFormat::S24In4 : SampleFormat::S32;
}

// The lossy codecs are fed float samples, so nothing of a take is lost before they have it.
SampleFormat FloatSamples(const WaveFormat&) { return SampleFormat::F32; }

// Half as much again as Vorbis's nominal rate at the quality for two channels at 44.1 kHz.
double VorbisGuess(const SoundFileSetup& setup) {
  // Indexed by quality, so the clamp below keeps a setting outside 0 to 10 within the table.
  constexpr double kVorbisKbps[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};
  const double rate = setup.rate;
  // The factor 125 turns kbit/s into bytes per second. The rate scales the bit rate and then
  // divides it, so the guess per frame is the same at any rate: quality 5 in stereo gives 160 *
  // 125 * 1.5 / 44100, about 0.68 bytes.
  return kVorbisKbps[std::clamp(setup.setting, 0, 10)] * 125.0 * 1.5 * setup.channels / 2.0 *
         (rate / 44100.0) / rate;
}

// The bit rate, constant, with room for Ogg's pages.
double OpusGuess(const SoundFileSetup& setup) { return setup.setting * 125.0 * 1.05 / setup.rate; }

// At 128 kbit/s and 44100 Hz this is 16000 / 44100, about 0.36 bytes per frame; the channels don't
// matter, as the bit rate covers them together.
double Mp3Guess(const SoundFileSetup& setup) { return setup.setting * 125.0 / setup.rate; }

} // namespace

// Built at the first call and kept until the program ends, so references into it stay valid. The
// rows are filled by position: a field added to or moved in FileType, Setting or Depth must be
// matched in every row. WAV has to stay first, since Wav() returns the front.
const std::vector<FileType>& FileType::All() {
  // FLAC level 5 and Vorbis quality 5 are their tools' own defaults; Opus at 96 kbit/s and MP3
  // at 128 kbit/s are transparent enough for speech and most music in stereo. libsndfile takes
  // Opus from 6 kbit/s a channel to 256 in all: 16 to 256 is what mono and stereo both get.
  static const std::vector<FileType> types{
      {"WAV",
       "wav",
       std::nullopt,
       "",
       {},
       0,
       EncoderWAV::kMaxFileSize,
       Sampled,
       Uncompressed,
       {},
       OfFileSamples,
       8},
      {"FLAC",
       "flac",
       SoundFileType::Flac,
       "flac",
       {"Compression level",
        "LEVEL",
        0,
        8,
        5,
        {},
        "",
        "fastest",
        "smallest",
        nullptr,
        nullptr,
        "Output/FlacLevel"},
       0,
       0,
       Sampled,
       Uncompressed,
       {{16, 24}, "Output/FlacBits"},
       OfFileSamples,
       8},
      {"Ogg Vorbis",
       "ogg",
       SoundFileType::Vorbis,
       "vorbis",
       {"Quality",
        "QUALITY",
        0,
        10,
        5,
        {},
        "",
        "smallest",
        "best",
        nullptr,
        nullptr,
        "Output/VorbisQuality"},
       0,
       0,
       Quality,
       VorbisGuess,
       {},
       FloatSamples,
       8},
      {"Opus",
       "opus",
       SoundFileType::Opus,
       "opus",
       {"Bit rate",
        "KBPS",
        16,
        256,
        96,
        {16, 24, 32, 48, 64, 96, 128, 160, 192, 256},
        "kbit/s",
        "",
        "",
        nullptr,
        nullptr,
        "Output/OpusBitRate"},
       48000,
       0,
       BitRate,
       OpusGuess,
       {},
       FloatSamples,
       8},
      {"MP3",
       "mp3",
       SoundFileType::Mp3,
       "mp3",
       {"Bit rate",
        "KBPS",
        8,
        320,
        128,
        {},
        "kbit/s",
        "",
        "",
        &platform::CodecFormats::Mp3Bitrates,
        &platform::CodecFormats::NearestMp3Bitrate,
        "Output/Mp3BitRate"},
       0,
       0,
       BitRate,
       Mp3Guess,
       {},
       FloatSamples,
       2},
  };
  return types;
}

std::string FileType::ChannelLimit(std::uint16_t channels) const {
  if (channels <= maxChannels) return {};
  static const char* const kCounts[] = {"one",  "two", "three", "four",
                                        "five", "six", "seven", "eight"};
  // Limits beyond the word list are written in digits.
  const std::string most =
      maxChannels >= 1 && maxChannels <= 8 ? kCounts[maxChannels - 1] : std::to_string(maxChannels);
  return name + " files hold one " + (maxChannels == 2 ? "or " : "to ") + most + " channels";
}

// A function of the rate goes before the listed steps, and those before the whole range. WAV's
// empty setting runs from 0 to 0 and so yields the single value 0.
std::vector<std::int32_t> FileType::Choices(std::uint32_t rate) const {
  if (setting.atRate != nullptr) {
    const auto values = setting.atRate(rate);
    return {values.begin(), values.end()};
  }
  if (!setting.steps.empty()) return setting.steps;
  // Both ends count: FLAC's 0 to 8 makes nine values.
  std::vector<std::int32_t> values(static_cast<std::size_t>(setting.highest - setting.lowest + 1));
  std::iota(values.begin(), values.end(), setting.lowest);
  return values;
}

// Narrower than InRange where there are steps: Opus at 100 is in range but is no choice.
bool FileType::IsChoice(std::int32_t value) const {
  // Choices that follow the rate are MP3's, those of its three versions, which these rates span.
  for (const std::uint32_t rate : {8000u, 22050u, 44100u}) {
    const auto choices = Choices(rate);
    if (std::find(choices.begin(), choices.end(), value) != choices.end()) return true;
  }
  return false;
}

std::string FileType::ChoiceText(std::int32_t value) const {
  const std::string number = std::to_string(value);
  if (!setting.unit.empty()) return number + " " + setting.unit;
  // The last arm is a temporary, which makes the whole expression a copy; binding it to the
  // reference keeps it alive to the end of the function.
  const std::string& word = value == setting.lowest    ? setting.lowestWord
                            : value == setting.highest ? setting.highestWord
                                                       : std::string();
  return word.empty() ? number : number + " (" + word + ")";
}

// Without a rate-dependent lookup the value comes back unchecked, even outside the range. A
// negative value counts as having no choice, because the cast to unsigned would turn it into a
// huge bit rate.
std::optional<std::int32_t> FileType::Fit(std::uint32_t rate, std::int32_t value) const {
  if (setting.nearestAtRate == nullptr) return value;
  const std::uint32_t nearest =
      value < 0 ? 0 : setting.nearestAtRate(rate, static_cast<std::uint32_t>(value));
  if (nearest == 0) return std::nullopt;
  return static_cast<std::int32_t>(nearest);
}

// False for every depth where the type's list is empty, WAV included.
bool FileType::HasDepth(std::uint16_t bits) const {
  return std::find(depth.bits.begin(), depth.bits.end(), bits) != depth.bits.end();
}

std::string FileType::DepthText(std::uint16_t bits) { return std::to_string(bits) + " Bit"; }

std::string FileType::Filter() const { return name + " (*." + extension + ")|*." + extension; }

std::optional<FileType> FileType::OfName(const std::string& name) {
  // Searching for the slash too keeps a dot in a folder's name from being taken for the extension:
  // "takes.v2/song" stops at the slash and has no type.
  const auto dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return std::nullopt;
  std::string extension = name.substr(dot + 1);
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // may hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& type : All())
    if (type.extension == extension) return type;
  return std::nullopt;
}

// The sound type must have a row, as the search result is dereferenced directly. WAV's empty sound
// equals no value, so it is never returned.
const FileType& FileType::Of(SoundFileType sound) {
  return *std::find_if(All().begin(), All().end(),
                       [sound](const FileType& type) { return type.sound == sound; });
}

// The match is exact, case included, unlike OfName. Skipping empty codecs keeps an empty name from
// finding WAV.
std::optional<FileType> FileType::OfCodec(std::string_view codec) {
  for (const auto& type : All())
    if (!type.codec.empty() && type.codec == codec) return type;
  return std::nullopt;
}

std::string FileType::Extensions() {
  std::string text;
  for (const auto& type : All())
    text += (text.empty() ? "" : ", ") + type.extension;
  return text;
}

} // namespace corbelle
