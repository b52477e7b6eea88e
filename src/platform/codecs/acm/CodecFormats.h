#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

enum class OutputCodec {
  Pcm8,
  Pcm16,
  Pcm24,
  Pcm32,
  Float,
  Alaw,
  Mulaw,
  ImaAdpcm,
  MsAdpcm,
  Gsm,
  Mp3
};

// One output format of the codec streams: a codec at a rate and channel count (and for MP3 a
// bit rate in kbit/s).
struct CodecSetup {
  OutputCodec codec = OutputCodec::Pcm16;
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::uint32_t kbps = 0;

  bool operator==(const CodecSetup&) const = default;
};

// The formats a take of 16-bit PCM's rate and channels is written in, and their wave format
// records as other programs write and read them: the sample formats (PCM of 16, 24 and 32 bits
// and IEEE float at the take's rate and channels, see WavSampleRecord) are written from the
// take's own samples, every other format is converted from 16-bit PCM in mono or stereo (and a
// wide take's 32-bit float into float at the usual rates, for Opus's 48 kHz); the ADPCMs
// and GSM carry their samples per block in the extra bytes, MS ADPCM also its coefficient table,
// MP3 the MPEG layer-3 record. A record is converted into only when it is exactly the one built
// here, so a stream never guesses at a codec's parameters.
class CodecFormats {
public:
  static constexpr std::uint16_t kTagMsAdpcm = 0x0002;
  static constexpr std::uint16_t kTagFloat = 0x0003;
  static constexpr std::uint16_t kTagAlaw = 0x0006;
  static constexpr std::uint16_t kTagMulaw = 0x0007;
  static constexpr std::uint16_t kTagImaAdpcm = 0x0011;
  static constexpr std::uint16_t kTagGsm = 0x0031;
  static constexpr std::uint16_t kTagMp3 = 0x0055;

  // PCM may also be resampled to these (and is always offered at the capture's own rate).
  static const std::vector<std::uint32_t>& UsualRates();

  static WaveFormat Record(const CodecSetup& setup);
  // The sample format of PCM 16, 24, 32 and float; nothing for a codec or 8-bit PCM.
  static std::optional<SampleFormat> SampleFormatOf(OutputCodec codec);
  // Whether setup is a sample format at source's rate and channels: written from the take's
  // samples at their depth, with no codec.
  static bool FromSamples(const WaveFormat& source, const CodecSetup& setup);
  // Every setup source converts into, in the chooser's order.
  static std::vector<CodecSetup> Offered(const WaveFormat& source);
  // The setup whose record destination is, when source converts into it.
  static std::optional<CodecSetup> Match(const WaveFormat& source, const WaveFormat& destination);

  static std::string TagName(OutputCodec codec);
  static std::string Describe(const CodecSetup& setup);

  // Samples of one channel in one output block; 0 for the sample formats, which have no blocks.
  static std::uint32_t SamplesPerBlock(const CodecSetup& setup);
  // The bit rates MP3 allows at a rate; none where MP3 has no such rate.
  static std::vector<std::uint32_t> Mp3Bitrates(std::uint32_t rate);
  // The bit rate of those nearest to kbps (the lower of two as near), which is what MP3 takes
  // at a rate where kbps is asked for: the window's format and the command lines' alike. 0 where
  // MP3 has no such rate.
  static std::uint32_t NearestMp3Bitrate(std::uint32_t rate, std::uint32_t kbps);
  // Bytes of one MP3 frame without its padding byte.
  static std::uint32_t Mp3FrameBytes(std::uint32_t rate, std::uint32_t kbps);

private:
  static bool Converts(const WaveFormat& source, const CodecSetup& setup);
};

} // namespace corbelle::platform
