#pragma once

#include "common/WaveFormat.h"
#include "platform/codecs/acm/AcmFormatChoice.h"
#include "platform/codecs/acm/AcmStream.h"

#include <memory>
#include <vector>

namespace corbelle::platform {

// One family of conversions (plain PCM, one codec, ...) that StreamRegistry offers.
class AcmStreamKind {
public:
  virtual ~AcmStreamKind() = default;

  // A stream from source into destination, or nothing when this kind does not convert them.
  virtual std::unique_ptr<AcmStream> Open(const WaveFormat& source,
                                          const WaveFormat& destination) const = 0;
  // Adds the formats this kind converts source into.
  virtual void Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const = 0;
};

} // namespace corbelle::platform
