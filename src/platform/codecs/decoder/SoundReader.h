#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace corbelle::platform {

// What a sound file holds: its rate, channels, length in frames and a name of its encoding.
struct SoundInfo {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::int64_t frames = 0;
  std::string encoding; // "WAV, IMA ADPCM", "FLAC, 16-bit", ...
};

// An open sound file read from its start, or from where a seek put it, as interleaved frames.
class SoundReader {
public:
  virtual ~SoundReader() = default;

  virtual const SoundInfo& Info() const = 0;
  // Fills whole frames of out (its size a multiple of the channels) and returns how many; fewer
  // at the end of the file, 0 after it (or on a fault in the file).
  virtual std::size_t Read(std::span<float> out) = 0;
  virtual std::size_t Read(std::span<std::int16_t> out) = 0;
  // Reads on from that frame; false where the file cannot go there.
  virtual bool Seek(std::int64_t frame) = 0;

protected:
  SoundReader() = default;
  SoundReader(const SoundReader&) = default;
  SoundReader& operator=(const SoundReader&) = default;
};

} // namespace corbelle::platform
