#pragma once

#include "platform/codecs/decoder/SoundDecoder.h"

namespace corbelle::platform {

// Opens sound files with libsndfile (see SndfileReader).
class SndfileDecoder final : public SoundDecoder {
public:
  std::unique_ptr<SoundReader> Open(const std::string& path, std::string& reason) override;
};

} // namespace corbelle::platform
