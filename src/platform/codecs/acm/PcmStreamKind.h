#pragma once

#include "platform/codecs/acm/AcmStreamKind.h"

namespace corbelle::platform {

// PCM into exactly the same PCM format; every other pair is refused.
class PcmStreamKind final : public AcmStreamKind {
public:
  std::unique_ptr<AcmStream> Open(const WaveFormat& source,
                                  const WaveFormat& destination) const override;
  void Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const override;
};

} // namespace corbelle::platform
