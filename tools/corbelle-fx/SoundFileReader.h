#pragma once

#include "common/Marker.h"
#include "common/SampleFormat.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace corbelle::fx {

// A sound file of any format libsndfile reads, in whole frames: as 16-bit samples, or a file of
// more bits (24, 32, float) as float samples at full scale +-1.0, a float file's past it too.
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
  // The depth of the file's samples: 24-bit, 32-bit or float for PCM of those bits (WAV, AIFF,
  // FLAC) and float or double files; 16-bit for every other (8-bit, 16-bit, the codecs).
  SampleFormat Depth() const;

  // Reads up to samples.size() samples, a whole number of frames when samples.size() is; returns
  // how many were read, 0 at the end, or -1 on a read error with error set. The samples of a last
  // frame the file ends in the middle of are not handed out.
  std::int64_t Read(std::span<std::int16_t> samples, std::string& error);
  // The same as float samples: a 24-bit v is v / 2^23 exactly, a float file's values as they are.
  std::int64_t Read(std::span<float> samples, std::string& error);
  // The markers the file carries, at frames of its rate: a WAV file's cue points with their labl
  // texts, the chapters of a FLAC, Ogg Vorbis or Opus file's comments (see VorbisComments);
  // none for other files, or where the comments are not where this reader looks for them.
  std::vector<Marker> Markers() const;
  // At the end: the bytes of the file's sound that formed no whole frame and were left out.
  std::int64_t BytesLeftOut() const { return bytesLeftOut_; }

private:
  std::int64_t CountLeftOut(std::int64_t samples) const;
  // The bookkeeping after a read that gave got samples.
  std::int64_t Took(std::int64_t got, std::string& error);

  sf_private_tag* file_ = nullptr;
  std::string path_;
  std::int32_t rate_ = 0;
  std::int32_t channels_ = 0;
  std::int32_t format_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t framesRead_ = 0;
  std::int64_t bytesLeftOut_ = 0;
};

} // namespace corbelle::fx
