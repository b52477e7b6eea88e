/*
 * Turns the options for the output file into an EffectOptions and later into the codec setup to
 * encode with. Declare registers handlers that read each value into format, rate or channels, with
 * the effect parameters declared alongside. Once parsing is done, OutputSetup fills whatever was
 * not asked for from the source or the codec's defaults, and Describe words the result. The values
 * allowed, and the help and refusals that list them, come from the same tables, so a new entry
 * shows up in all of them.
 */
#include "options/EffectOptions.h"

#include "encoder/FileType.h"
#include "options/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace corbelle::options {

namespace {

using platform::OutputCodec;

// The names are matched exactly, case included, and their order here is the order in the help, in
// refusals and in FormatNames.
constexpr std::pair<const char*, OutputCodec> kFormats[] = {
    {"pcm8", OutputCodec::Pcm8},        {"pcm16", OutputCodec::Pcm16},
    {"pcm24", OutputCodec::Pcm24},      {"pcm32", OutputCodec::Pcm32},
    {"float", OutputCodec::Float},      {"alaw", OutputCodec::Alaw},
    {"mulaw", OutputCodec::Mulaw},      {"ima-adpcm", OutputCodec::ImaAdpcm},
    {"ms-adpcm", OutputCodec::MsAdpcm}, {"gsm", OutputCodec::Gsm},
    {"mp3", OutputCodec::Mp3}};
constexpr std::uint32_t kDefaultMp3Kbps = 128;

// A sound file's codec and its setting; "" when read, else why not.
std::string ReadSoundFormat(const std::vector<std::string_view>& parts, const FileType& known,
                            EffectOptions::Format& format) {
  // Replaces the whole format, so nothing of an earlier --format lingers; a setting of -1 stays
  // where the text names none.
  format = {known.codec, OutputCodec::Pcm16, 0, known.sound, -1};
  if (parts.size() == 1) return "";
  const char* end = parts[1].data() + parts[1].size();
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(parts[1].data(), end, value);
  // "flac:5" passes where 5 is in the type's range; "flac:", "flac:5x" and "flac:5:1" are all
  // refused with the range.
  if (parts.size() > 2 || ec != std::errc{} || ptr != end || !known.InRange(value))
    return known.codec + " takes " + known.setting.word + " from " +
           std::to_string(known.setting.lowest) + " to " + std::to_string(known.setting.highest);
  format.setting = value;
  return "";
}

// Whether a codec is one WAV carries too (mp3), whose setting --format reads as WAV's.
bool IsWavCodec(std::string_view name) {
  return std::any_of(std::begin(kFormats), std::end(kFormats),
                     [name](const auto& f) { return name == f.first; });
}

// The types whose codec --format names on its own, with their setting: "flac:0-8, vorbis:0-10,
// opus:KBPS" (a setting with a unit by its word).
std::string SoundFormatsHelp() {
  std::string text;
  for (const auto& type : FileType::All()) {
    // Codecs in kFormats are left out because JoinedFormats already lists them in the same help
    // line.
    if (type.IsWav() || IsWavCodec(type.codec)) continue;
    const auto& setting = type.setting;
    text += (text.empty() ? "" : ", ") + type.codec + ":" +
            (setting.unit.empty()
                 ? std::to_string(setting.lowest) + "-" + std::to_string(setting.highest)
                 : setting.word);
  }
  return text;
}

std::string JoinedBitrates() {
  std::string text;
  for (const auto kbps : EffectOptions::Mp3Bitrates())
    text += (text.empty() ? "" : ", ") + std::to_string(kbps);
  return text;
}

std::string JoinedFormats() {
  std::string text;
  for (const auto& [name, codec] : kFormats)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

std::string ReadFormat(std::string_view text, EffectOptions::Format& format) {
  const auto parts = CommandLine::Parts(text, ':');
  // File types are tried first, but a codec that is in kFormats as well falls through to the
  // table: "mp3:192" has its number read as a bit rate below, not as the file type's setting.
  if (const auto type = FileType::OfCodec(parts[0]); type && !IsWavCodec(type->codec))
    return ReadSoundFormat(parts, *type, format);
  const auto* known = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const auto& f) { return parts[0] == f.first; });
  if (parts.size() > 2 || known == std::end(kFormats))
    return "takes one of " + JoinedFormats() + ", mp3 with :KBPS if wished";
  // A kbps of 0 stands for no bit rate asked for, which OutputSetup later replaces with one that
  // suits the rate.
  format = {known->first, known->second, 0, std::nullopt, -1};
  if (parts.size() == 1) return "";
  if (format.codec != OutputCodec::Mp3) return "only mp3 takes a bit rate";
  const auto offered = EffectOptions::Mp3Bitrates();
  const char* end = parts[1].data() + parts[1].size();
  const auto [ptr, ec] = std::from_chars(parts[1].data(), end, format.kbps);
  // Accepts just the listed bit rates. The output rate may not be parsed yet, so the list covers
  // all the usual rates together.
  if (ec != std::errc{} || ptr != end ||
      std::find(offered.begin(), offered.end(), format.kbps) == offered.end())
    return "mp3 takes a bit rate of " + JoinedBitrates() + " kbit/s";
  return "";
}

// Every depth a file type offers, in order: 16, 24.
std::vector<std::uint16_t> Depths() {
  std::vector<std::uint16_t> all;
  for (const auto& type : FileType::All())
    all.insert(all.end(), type.depth.bits.begin(), type.depth.bits.end());
  // unique removes equal neighbours only, hence the sort before it: 16, 24, 16 becomes 16, 16, 24
  // and then 16, 24.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// "16 or 24".
std::string JoinedDepths() {
  const auto all = Depths();
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i)
    text += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::to_string(all[i]);
  return text;
}

std::string ReadBits(std::string_view text, std::uint16_t& bits) {
  const auto all = Depths();
  std::uint16_t value = 0;
  // A number above 65535 comes back as an error instead of wrapping into a valid depth, and a
  // minus sign is not read at all for an unsigned type. bits is written only after every check has
  // passed.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size() ||
      std::find(all.begin(), all.end(), value) == all.end())
    return "takes " + JoinedDepths();
  bits = value;
  return "";
}

// An option whose value is one whole number of range, stored in target.
CommandLine::Handler WholeNumberInto(const OptionRange& range,
                                     std::optional<std::int32_t>& target) {
  // The handler keeps references to both the range and the target, so neither may be a temporary
  // or go away before the parse.
  return [&range, &target](std::string_view, std::string_view value) -> std::string {
    const auto read = range.Read(value);
    if (!read) return "takes " + range.Expected();
    target = static_cast<std::int32_t>(*read);
    return "";
  };
}

} // namespace

std::vector<std::string> EffectOptions::FormatNames() {
  std::vector<std::string> names;
  for (const auto& [name, codec] : kFormats)
    names.emplace_back(name);
  return names;
}

std::vector<std::uint32_t> EffectOptions::Mp3Bitrates() {
  // Different sample rates allow different bit rates, and many of them overlap; sorting and
  // removing repeats leaves each once, in rising order, for the help.
  std::vector<std::uint32_t> all;
  for (const auto rate : platform::CodecFormats::UsualRates())
    for (const auto kbps : platform::CodecFormats::Mp3Bitrates(rate))
      all.push_back(kbps);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// The handlers hold this object's address, so it must not be moved or destroyed between here and
// the end of the parse.
void EffectOptions::Declare(CommandLine& line) {
  parameters.Declare(line);
  line.Value({"--format"}, "NAME[:KBPS]", JoinedFormats() + "[:KBPS]; " + SoundFormatsHelp(),
             [this](std::string_view, std::string_view value) {
               // --bits stays whichever of the two comes first.
               const std::uint16_t bits = format.bits;
               std::string error = ReadFormat(value, format);
               format.bits = bits;
               format.given = true;
               return error;
             });
  line.Value(
      {"--bits"}, "BITS",
      "bits per sample of a FLAC file, " + JoinedDepths() + " (default 16, or the input's)",
      [this](std::string_view, std::string_view value) { return ReadBits(value, format.bits); });
  line.Value({"--rate"}, "HZ",
             "output rate, " + kRateHz.Text() +
                 " (pcm8, pcm16: 8000, 11025, 16000, 22050, 32000, 44100, 48000 or the source's)",
             WholeNumberInto(kRateHz, rate));
  // Both spellings share one handler, which tells them apart by the name Parse passes on. Giving
  // the same one twice is harmless, while --mono with --stereo is refused in either order.
  line.Flag({"--mono", "--stereo"}, "output channels (pcm8, pcm16; other formats: the source's)",
            [this](std::string_view name, std::string_view) -> std::string {
              const std::int32_t asked = name == "--mono" ? 1 : 2;
              if (channels && *channels != asked)
                return std::string("cannot be given with ") + (asked == 1 ? "--stereo" : "--mono");
              channels = asked;
              return "";
            });
}

void EffectOptions::ApplyTo(clsDSP& chain) const { parameters.ApplyTo(chain); }

platform::CodecSetup EffectOptions::OutputSetup(std::int32_t sourceRate,
                                                std::int32_t sourceChannels) const {
  platform::CodecSetup setup;
  setup.codec = format.codec;
  const bool gsm = setup.codec == OutputCodec::Gsm;
  // What the user asked for comes first. With nothing asked, a 44100 Hz stereo source becomes 8000
  // Hz mono for gsm and keeps its own rate and channels for other codecs.
  setup.rate = static_cast<std::uint32_t>(rate.value_or(gsm ? 8000 : sourceRate));
  setup.channels = static_cast<std::uint16_t>(channels.value_or(gsm ? 1 : sourceChannels));
  // Only MP3 goes on to the bit rate; any other codec returns with kbps as CodecSetup set it up.
  if (setup.codec != OutputCodec::Mp3) return setup;
  // The bit rate asked for, or else the default's nearest the rate allows, as the window's format
  // follows the rate; a rate MP3 does not have keeps the default, and is refused with it.
  setup.kbps = format.kbps;
  if (setup.kbps != 0) return setup;
  const auto nearest = platform::CodecFormats::NearestMp3Bitrate(setup.rate, kDefaultMp3Kbps);
  setup.kbps = nearest != 0 ? nearest : kDefaultMp3Kbps;
  return setup;
}

// The name comes from the parsed option and the numbers from setup, so setup should be one that
// OutputSetup made from these same options. The codec alone would not do for the name: a format
// such as flac carries Pcm16 there. A typical result is "mp3 at 44100 Hz, 2 channels, 128 kbit/s".
std::string EffectOptions::Describe(const platform::CodecSetup& setup) const {
  std::string text = format.name + " at " + std::to_string(setup.rate) + " Hz, " +
                     std::to_string(setup.channels) +
                     (setup.channels == 1 ? " channel" : " channels");
  if (setup.kbps != 0) text += ", " + std::to_string(setup.kbps) + " kbit/s";
  return text;
}

} // namespace corbelle::options
