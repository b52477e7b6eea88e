#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"

#include <cstdint>
#include <optional>

namespace corbelle {

// The wave format records of the sample formats a WAV file holds: PCM of 16, 24 (in 3 bytes) and
// 32 bits and 32-bit IEEE float. Readers expect WAVE_FORMAT_EXTENSIBLE (valid bits, the speakers'
// channel mask, the PCM or float subformat) wherever a file has more than two channels or more
// than 16 bits a sample; 16-bit PCM in mono or stereo keeps the plain record every reader knows.
class WavSampleRecord {
public:
  static constexpr std::uint16_t kTagFloat = 3;
  static constexpr std::uint16_t kTagExtensible = 0xFFFE;
  static constexpr std::uint16_t kExtensibleBytes = 22;
  static constexpr std::uint16_t kMaxChannels = 8;

  // The file's record; S24In4 is written packed, as S24In3.
  static WaveFormat Make(SampleFormat format, std::uint32_t rate, std::uint16_t channels);
  // The same without the extensible part: what the samples are, as a stream of them is opened.
  static WaveFormat Plain(SampleFormat format, std::uint32_t rate, std::uint16_t channels);
  // The sample format of a plain or extensible record of those formats; nothing for any other
  // (a codec, 8-bit PCM, 24 bits in 4 bytes, fewer valid bits than the container's).
  static std::optional<SampleFormat> Of(const WaveFormat& record);
  // The speakers of 1 to 8 channels in the usual order: FC; FL FR; FL FR FC; FL FR BL BR;
  // FL FR FC BL BR; 5.1; 6.1; 7.1. 0 (no positions) for more.
  static std::uint32_t ChannelMask(std::uint16_t channels);
};

} // namespace corbelle
