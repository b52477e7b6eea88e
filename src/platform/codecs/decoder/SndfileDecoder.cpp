/*
 * Opens a file through libsndfile and hands the handle to a SndfileReader, which closes it; a
 * refusal returns null with a reason.
 */
#include "platform/codecs/decoder/SndfileDecoder.h"

#include "platform/codecs/decoder/SndfileReader.h"

namespace corbelle::platform {

std::unique_ptr<SoundReader> SndfileDecoder::Open(const std::string& path, std::string& reason) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // A failed open leaves no handle to ask, so the error is read with null.
    reason = sf_strerror(nullptr);
    return nullptr;
  }
  // The reader divides by the channel count, so zero must stop here.
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    reason = "it holds no sound";
    return nullptr;
  }
  return std::make_unique<SndfileReader>(path, file, info);
}

} // namespace corbelle::platform
