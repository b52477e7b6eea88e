#include "corbelle-fx/SoundFileReader.h"

#include <sndfile.h>

namespace corbelle::fx {

SoundFileReader::~SoundFileReader() {
  if (file_ != nullptr) sf_close(file_);
}

bool SoundFileReader::Open(const std::string& path, std::string& error) {
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error = sf_strerror(nullptr);
    return false;
  }
  // Every sample format is read as 16-bit samples; floating-point sound past full scale is
  // clipped rather than wrapped round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  rate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
  return true;
}

std::int64_t SoundFileReader::Read(std::span<std::int16_t> samples, std::string& error) {
  const sf_count_t got =
      sf_read_short(file_, samples.data(), static_cast<sf_count_t>(samples.size()));
  if (sf_error(file_) != SF_ERR_NO_ERROR) {
    error = sf_strerror(file_);
    return -1;
  }
  return got;
}

} // namespace corbelle::fx
