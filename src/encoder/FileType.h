#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// A type a take can be written as, described once: the rows of All() are what the encoder, the
// setting's chooser, the save dialog, the command line's --format and the remembered settings
// read, so a new type is a writer and a row. Beside WAV, each type is a sound-file stream with
// one setting of its codec.
struct FileType {
  // The codec's one setting: the FLAC level, the Vorbis quality, a bit rate.
  struct Setting {
    std::string label; // the chooser's: "Compression level"
    std::string word;  // what --format calls it: "LEVEL"
    // What --format takes and the writer writes, in mono and stereo alike.
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::int32_t byDefault = 0;
    // What the chooser offers where it is fewer than every whole number of the range.
    std::vector<std::int32_t> steps;
    // The choices' unit ("kbit/s"), or the words of the lowest and the highest where there is
    // none: "0 (fastest)".
    std::string unit;
    std::string lowestWord;
    std::string highestWord;
    // The choices at a capture rate where they depend on it (MP3's bit rates); the setting then
    // follows the rate to its nearest choice there.
    std::vector<std::uint32_t> (*atRate)(std::uint32_t rate) = nullptr;
    // The choice at rate nearest to a value; 0 where there is none at that rate.
    std::uint32_t (*nearestAtRate)(std::uint32_t rate, std::uint32_t value) = nullptr;
    // Where the remembered settings keep it ("Output/FlacLevel").
    std::string rememberedKey;
  };

  // The bits of each sample a file of the type may hold, the chooser's list beside the setting:
  // FLAC's 16 and 24. None for the codecs that work in float (the lossy types) and for WAV,
  // whose depth is its format record's.
  struct Depth {
    std::vector<std::uint16_t> bits; // the default first
    // Where the remembered settings keep it ("Output/FlacBits").
    std::string rememberedKey;
  };

  std::string name;
  std::string extension;
  // The writer's type; nothing for WAV, which EncoderWAV writes.
  std::optional<platform::SoundFileType> sound;
  // The codec's name where a command line chooses its setting ("flac:8"); "" for WAV.
  std::string codec;
  Setting setting;
  // The rate every file of the type has (Opus's 48000); 0 for the capture's.
  std::uint32_t fixedRate = 0;
  // The largest file the type can describe (WAV's 4 GB); 0 for any length.
  std::uint64_t maxBytes = 0;
  // The format box's words for the setting at a capture: "quality 5 Stereo".
  std::string (*describe)(const FileType& type, const WaveFormat& capture,
                          std::int32_t setting) = nullptr;
  // Bytes per frame of a file before it has told its own (PartSizeForecast's first guess).
  double (*firstGuess)(const platform::SoundFileSetup& setup) = nullptr;
  Depth depth;
  // The sample format a take into a file of the type is captured and carried in, for the file's
  // own format record (a FLAC file's: PCM of its bits): 16-bit for 16 bits or fewer and for the
  // codecs, 24-bit for 24, 32-bit integers for 32, float for float and for the lossy types.
  SampleFormat (*takeFormat)(const WaveFormat& file) = nullptr;
  // The most channels a file of the type holds, in WAV's order (the writer puts them in its
  // codec's own where that differs).
  std::uint16_t maxChannels = 2;

  bool IsWav() const { return !sound.has_value(); }
  // Why a file of the type cannot hold that many channels ("MP3 files hold one or two
  // channels"); "" where it can.
  std::string ChannelLimit(std::uint16_t channels) const;
  // Whether a file of the type may hold that many bits a sample.
  bool HasDepth(std::uint16_t bits) const;
  // "24 Bit", the chooser's words for a depth.
  static std::string DepthText(std::uint16_t bits);

  // The chooser's values at a capture rate, and whether a value is one of them at any rate (a
  // remembered setting).
  std::vector<std::int32_t> Choices(std::uint32_t rate) const;
  bool IsChoice(std::int32_t value) const;
  // Whether --format may ask for the value.
  bool InRange(std::int32_t value) const {
    return value >= setting.lowest && value <= setting.highest;
  }
  // "0 (fastest)", "5", "96 kbit/s".
  std::string ChoiceText(std::int32_t value) const;
  // The setting a capture of rate gets for value: the nearest choice there where the choices
  // follow the rate, else value itself; nothing where the type has no choice at that rate.
  std::optional<std::int32_t> Fit(std::uint32_t rate, std::int32_t value) const;
  std::uint32_t FileRate(std::uint32_t captureRate) const {
    return fixedRate != 0 ? fixedRate : captureRate;
  }
  // The save dialog's filter: "FLAC (*.flac)|*.flac".
  std::string Filter() const;
  // The format box's description of a file of the type with the setting value, from the record
  // of its samples (the capture's rate and channels, the file's bits): "44.1 kHz 24 Bit Stereo",
  // "96 kbit/s Stereo (48 kHz)".
  std::string FormatID(const WaveFormat& samples, std::int32_t value) const {
    return describe(*this, samples, value);
  }

  // WAV, FLAC, Ogg Vorbis, Opus, MP3, in the save dialog's order; WAV first, the default.
  static const std::vector<FileType>& All();
  static const FileType& Wav() { return All().front(); }
  // The type of a file name by its extension, in any case; nothing when it has no known one.
  static std::optional<FileType> OfName(const std::string& name);
  static const FileType& Of(platform::SoundFileType sound);
  // The type whose codec a command line names ("flac"); nothing for another name.
  static std::optional<FileType> OfCodec(std::string_view codec);
  // The extensions of All(): "wav, flac, ogg, opus, mp3".
  static std::string Extensions();

  bool operator==(const FileType& other) const { return extension == other.extension; }
};

} // namespace corbelle
