#include "corbelle-fx/SoundFileReader.h"

#include <sndfile.h>

namespace corbelle::fx {

namespace {

std::string FormatName(int format, int command) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr)
    return "an unknown format";
  return info.name;
}

bool IsWav(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

} // namespace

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
  if (!IsWav(info.format)) {
    error = "not a WAV file (" +
            FormatName(info.format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_MAJOR) + ")";
    return false;
  }
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    error = "not 16-bit PCM (" +
            FormatName(info.format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_SUBTYPE) + ")";
    return false;
  }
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
