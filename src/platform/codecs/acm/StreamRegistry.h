#pragma once

#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/acm/AcmStreamKind.h"

#include <memory>
#include <vector>

namespace corbelle::platform {

// The conversion manager as a list of stream kinds: a stream is opened by the first kind that
// converts the two formats.
class StreamRegistry final : public Acm {
public:
  void Add(std::unique_ptr<AcmStreamKind> kind) { kinds_.push_back(std::move(kind)); }

  AcmStatus Open(const WaveFormat& source, const WaveFormat& destination,
                 std::unique_ptr<AcmStream>& stream) override;
  // Every kind's formats; a record that an earlier kind already offers is listed once.
  std::vector<AcmFormatChoice> Conversions(const WaveFormat& source) const override;

private:
  std::vector<std::unique_ptr<AcmStreamKind>> kinds_;
};

// The manager with the one conversion every system has: PCM into the same PCM.
std::shared_ptr<Acm> MakeSystemAcm();

} // namespace corbelle::platform
