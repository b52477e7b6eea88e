#pragma once

#include "platform/codecs/decoder/SoundReader.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// Opens the takes the recorder writes (WAV with any of its codecs, FLAC, Ogg Vorbis, Opus, MP3)
// for reading.
class SoundDecoder {
public:
  virtual ~SoundDecoder() = default;
  // Null, with the reason in the user's words, for a file it cannot read.
  virtual std::unique_ptr<SoundReader> Open(const std::string& path, std::string& reason) = 0;
};

} // namespace corbelle::platform
