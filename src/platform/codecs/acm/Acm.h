#pragma once

#include "common/WaveFormat.h"
#include "platform/codecs/acm/AcmFormatChoice.h"
#include "platform/codecs/acm/AcmStream.h"

#include <memory>
#include <vector>

namespace corbelle::platform {

// The conversion manager: opens streams between wave formats.
class Acm {
public:
  virtual ~Acm() = default;

  // kAcmOk and the stream, or kAcmNotPossible when no conversion from source to destination exists.
  virtual AcmStatus Open(const WaveFormat& source, const WaveFormat& destination,
                         std::unique_ptr<AcmStream>& stream) = 0;

  // Every format that Open converts source into, in the order a chooser lists them: grouped by
  // format tag, each group in the order of its attributes.
  virtual std::vector<AcmFormatChoice> Conversions(const WaveFormat& source) const = 0;
};

} // namespace corbelle::platform
