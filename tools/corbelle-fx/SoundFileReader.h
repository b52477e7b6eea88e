#pragma once

#include <cstdint>
#include <span>
#include <string>

struct sf_private_tag;

namespace corbelle::fx {

// A sound file of any format libsndfile reads, read as 16-bit samples.
class SoundFileReader {
public:
  SoundFileReader() = default;
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  // Opens the file; on failure error says why.
  bool Open(const std::string& path, std::string& error);

  std::int32_t Rate() const { return rate_; }
  std::int32_t Channels() const { return channels_; }
  std::int64_t Frames() const { return frames_; }

  // Reads up to samples.size() samples (whole frames); returns how many were read, or -1 on a
  // read error with error set.
  std::int64_t Read(std::span<std::int16_t> samples, std::string& error);

private:
  sf_private_tag* file_ = nullptr;
  std::int32_t rate_ = 0;
  std::int32_t channels_ = 0;
  std::int64_t frames_ = 0;
};

} // namespace corbelle::fx
