#pragma once

#include "platform/codecs/decoder/SoundReader.h"

#include <sndfile.h>

#include <string>
#include <vector>

namespace corbelle::platform {

// A sound file read through libsndfile, which decodes WAV with its codecs, FLAC, Ogg Vorbis,
// Opus and MP3 (through the codec libraries it links).
class SndfileReader final : public SoundReader {
public:
  // Takes the open file of that path; info as libsndfile gave it.
  SndfileReader(std::string path, SNDFILE* file, const SF_INFO& info);
  ~SndfileReader() override;
  SndfileReader(const SndfileReader&) = delete;
  SndfileReader& operator=(const SndfileReader&) = delete;

  const SoundInfo& Info() const override { return info_; }
  std::size_t Read(std::span<float> out) override;
  std::size_t Read(std::span<std::int16_t> out) override;
  bool Seek(std::int64_t frame) override;

private:
  bool ReadTo(std::int64_t frame);

  std::string path_;
  SNDFILE* file_;
  SoundInfo info_;
  std::vector<float> scratch_;
};

} // namespace corbelle::platform
