#pragma once

#include "platform/codecs/acm/AcmStreamKind.h"

namespace corbelle::platform {

// PCM or float samples into exactly the same format (the encoder has brought a take's samples to
// the file's depth); every other pair is refused. It offers what a take of 16-bit PCM is written
// in with no codec: the sample formats at its rate and channels.
class PcmStreamKind final : public AcmStreamKind {
public:
  std::unique_ptr<AcmStream> Open(const WaveFormat& source,
                                  const WaveFormat& destination) const override;
  void Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const override;
};

} // namespace corbelle::platform
