#include "platform/codecs/decoder/SndfileReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corbelle::platform {

namespace {

std::string FormatName(int command, int format) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr) return {};
  return info.name;
}

// "WAV (Microsoft), IMA ADPCM": the container and the encoding inside it.
std::string EncodingOf(int format) {
  const std::string major = FormatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_TYPEMASK);
  const std::string sub = FormatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_SUBMASK);
  return sub.empty() ? major : major + ", " + sub;
}

} // namespace

SndfileReader::SndfileReader(std::string path, SNDFILE* file, const SF_INFO& info)
    : path_(std::move(path)), file_(file), info_{static_cast<std::uint32_t>(info.samplerate),
                                                 static_cast<std::uint16_t>(info.channels),
                                                 info.frames, EncodingOf(info.format)} {}

SndfileReader::~SndfileReader() { sf_close(file_); }

std::size_t SndfileReader::Read(std::span<float> out) {
  const sf_count_t frames = static_cast<sf_count_t>(out.size() / info_.channels);
  const sf_count_t read = sf_readf_float(file_, out.data(), frames);
  return read > 0 ? static_cast<std::size_t>(read) : 0;
}

// Through float for every encoding: libsndfile's own 16-bit reads of a float file do not scale
// from full scale, or scale to the file's peak.
std::size_t SndfileReader::Read(std::span<std::int16_t> out) {
  scratch_.resize(out.size());
  const std::size_t frames = Read(std::span(scratch_));
  for (std::size_t i = 0; i < frames * info_.channels; ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767));
  return frames;
}

bool SndfileReader::Seek(std::int64_t frame) {
  if (frame < 0 || frame > info_.frames) return false;
  return sf_seek(file_, frame, SEEK_SET) == frame || ReadTo(frame);
}

// For an encoding libsndfile cannot seek in (GSM 6.10 in WAV): from the start again, read up to
// the frame.
bool SndfileReader::ReadTo(std::int64_t frame) {
  SF_INFO info{};
  SNDFILE* again = sf_open(path_.c_str(), SFM_READ, &info);
  if (again == nullptr) return false;
  sf_close(file_);
  file_ = again;
  std::vector<float> skipped(4096 * std::size_t{info_.channels});
  for (std::int64_t left = frame; left > 0;) {
    const sf_count_t want = std::min<sf_count_t>(left, 4096);
    const sf_count_t read = sf_readf_float(file_, skipped.data(), want);
    if (read <= 0) return false;
    left -= read;
  }
  return true;
}

} // namespace corbelle::platform
