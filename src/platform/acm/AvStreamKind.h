#pragma once

#include "platform/acm/Acm.h"
#include "platform/acm/AcmStreamKind.h"

namespace corbelle::platform {

// 16-bit PCM into every format of CodecFormats whose encoder the codec library has. PCM into the
// very same PCM is left to the plain copy, which converts nothing.
class AvStreamKind final : public AcmStreamKind {
public:
  std::unique_ptr<AcmStream> Open(const WaveFormat& source,
                                  const WaveFormat& destination) const override;
  void Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const override;
};

// The conversion manager of the program: every codec, and the plain copy.
std::shared_ptr<Acm> MakeCodecAcm();

} // namespace corbelle::platform
