#pragma once

#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/acm/AcmStreamKind.h"

#include <memory>

namespace corbelle::platform {

class AvLibrary;

// 16-bit PCM into every format of CodecFormats whose encoder the codec library has. PCM into the
// very same PCM is left to the plain copy, which converts nothing. The codec library is opened
// at the first conversion asked for that a codec could make; where it is missing this kind
// converts nothing and offers nothing.
class AvStreamKind final : public AcmStreamKind {
public:
  explicit AvStreamKind(std::shared_ptr<AvLibrary> av);

  std::unique_ptr<AcmStream> Open(const WaveFormat& source,
                                  const WaveFormat& destination) const override;
  void Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const override;

private:
  std::shared_ptr<AvLibrary> av_;
};

// The conversion manager of the program: every codec, and the plain copy.
std::shared_ptr<Acm> MakeCodecAcm();
// The same through another codec library.
std::shared_ptr<Acm> MakeCodecAcm(std::shared_ptr<AvLibrary> av);

} // namespace corbelle::platform
