#include "corbelle-fx/SoundFileReader.h"

#include "platform/codecs/soundfile/OggCommentPage.h"
#include "platform/codecs/soundfile/VorbisComments.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace corbelle::fx {

namespace {

// Bytes of one sample in the file for the formats whose samples all have one size.
std::optional<std::int64_t> SampleBytes(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return 1;
  case SF_FORMAT_PCM_16:
    return 2;
  case SF_FORMAT_PCM_24:
    return 3;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    return 4;
  case SF_FORMAT_DOUBLE:
    return 8;
  default:
    return std::nullopt;
  }
}

std::uint32_t Little32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The sound bytes a RIFF WAV file holds: its data chunk as far as the file reaches. libsndfile
// leaves out a last sample cut in the middle without a word; this counts it.
std::optional<std::int64_t> WavDataBytes(const std::string& path) {
  // A pipe cannot be read twice; opening it again would wait for a writer for ever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::int64_t size = in.tellg();
  std::array<char, 12> riff{};
  if (!in.seekg(0).read(riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0)
    return std::nullopt;
  std::array<char, 8> chunk{};
  for (std::int64_t at = 12; in.seekg(at).read(chunk.data(), chunk.size());) {
    const std::int64_t length = Little32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "data", 4) == 0) return std::min(length, size - at - 8);
    at += 8 + length + (length & 1);
  }
  return std::nullopt;
}

// Where a file keeps its comments: FLAC's metadata blocks and an Ogg stream's first pages are
// in its first bytes.
constexpr std::streamsize kCommentsLookedAt = 256 * 1024;

std::vector<std::uint8_t> FirstBytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes(static_cast<std::size_t>(kCommentsLookedAt));
  in.read(bytes.data(), kCommentsLookedAt);
  return {bytes.begin(), bytes.begin() + in.gcount()};
}

// FLAC's VORBIS_COMMENT block among the blocks after "fLaC".
std::optional<platform::VorbisComments> FlacComments(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kComments = 4;
  for (std::size_t at = 4; at + 4 <= bytes.size();) {
    const std::size_t length = (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    if ((bytes[at] & 0x7F) == kComments && at + 4 + length <= bytes.size())
      return platform::VorbisComments::Parse(bytes.subspan(at + 4, length));
    if ((bytes[at] & 0x80) != 0) break;
    at += 4 + length;
  }
  return std::nullopt;
}

// An Ogg stream's comment header, on the page after the first.
std::optional<platform::VorbisComments> OggComments(std::span<const std::uint8_t> bytes) {
  const auto first = platform::OggCommentPage::PageLength(bytes);
  if (!first) return std::nullopt;
  for (const auto& [prefix, framing] :
       {std::pair<std::string_view, bool>{"\x03vorbis", true}, {"OpusTags", false}})
    if (const auto page =
            platform::OggCommentPage::Read(bytes.subspan(*first), *first, prefix, framing))
      return page->Comments();
  return std::nullopt;
}

} // namespace

std::vector<Marker> SoundFileReader::Markers() const {
  std::vector<Marker> markers;
  const int type = format_ & SF_FORMAT_TYPEMASK;
  if (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX) {
    SF_CUES cues{};
    if (sf_command(file_, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE)
      for (std::uint32_t i = 0; i < cues.cue_count; ++i)
        markers.push_back({cues.cue_points[i].sample_offset, cues.cue_points[i].name});
    return markers;
  }
  const auto bytes = FirstBytes(path_);
  const auto comments = bytes.size() >= 4 && std::memcmp(bytes.data(), "fLaC", 4) == 0
                            ? FlacComments(bytes)
                            : OggComments(bytes);
  if (comments) markers = comments->Chapters(static_cast<std::uint32_t>(rate_));
  return markers;
}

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
  // Floating-point sound read as 16-bit samples is clipped past full scale rather than wrapped
  // round.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  path_ = path;
  rate_ = info.samplerate;
  channels_ = info.channels;
  format_ = info.format;
  frames_ = info.frames;
  return true;
}

SampleFormat SoundFileReader::Depth() const {
  switch (format_ & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_24:
    return SampleFormat::S24In4;
  case SF_FORMAT_PCM_32:
    return SampleFormat::S32;
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
    return SampleFormat::F32;
  default:
    return SampleFormat::S16;
  }
}

std::int64_t SoundFileReader::Read(std::span<std::int16_t> samples, std::string& error) {
  return Took(sf_read_short(file_, samples.data(), static_cast<sf_count_t>(samples.size())), error);
}

// libsndfile normalises integers by their full scale (2^23 for 24 bits) and hands a float
// file's samples on as they are: clipping applies only to conversions into integers.
std::int64_t SoundFileReader::Read(std::span<float> samples, std::string& error) {
  return Took(sf_read_float(file_, samples.data(), static_cast<sf_count_t>(samples.size())), error);
}

std::int64_t SoundFileReader::Took(std::int64_t got, std::string& error) {
  if (sf_error(file_) != SF_ERR_NO_ERROR) {
    error = sf_strerror(file_);
    return -1;
  }
  // Only the last read can end inside a frame: the file ends there.
  const std::int64_t whole = channels_ > 0 ? got - got % channels_ : 0;
  framesRead_ += channels_ > 0 ? whole / channels_ : 0;
  if (whole < got || (got == 0 && bytesLeftOut_ == 0)) bytesLeftOut_ = CountLeftOut(got - whole);
  return whole;
}

std::int64_t SoundFileReader::CountLeftOut(std::int64_t samples) const {
  const auto sampleBytes = SampleBytes(format_);
  if (!sampleBytes) return 0; // compressed sound ends in whole frames of its own
  const int type = format_ & SF_FORMAT_TYPEMASK;
  if (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX)
    if (const auto data = WavDataBytes(path_))
      return std::max<std::int64_t>(*data - framesRead_ * channels_ * *sampleBytes, 0);
  return samples * *sampleBytes;
}

} // namespace corbelle::fx
