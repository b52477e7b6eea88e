#pragma once

#include "platform/codecs/acm/AcmStream.h"

#include <span>

namespace corbelle::platform {

// The header rules every stream shares (prepare, unprepare, lengths within the prepared ones,
// no close while a header is prepared); a stream kind supplies only the conversion itself.
class AcmStreamBase : public AcmStream {
public:
  AcmStatus Prepare(AcmStreamHeader& header) override;
  AcmStatus Unprepare(AcmStreamHeader& header) override;
  AcmStatus Convert(AcmStreamHeader& header, unsigned flags) override;
  AcmStatus Close() override;

protected:
  // Converts from source into destination; sets what it used and produced.
  virtual AcmStatus Transform(std::span<const std::uint8_t> source,
                              std::span<std::uint8_t> destination, unsigned flags,
                              std::uint32_t& sourceUsed, std::uint32_t& destinationUsed) = 0;

private:
  bool PreparedHere(const AcmStreamHeader& header) const;

  int preparedHeaders_ = 0;
  bool closed_ = false;
};

} // namespace corbelle::platform
