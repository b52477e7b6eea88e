#pragma once

#include "platform/codecs/acm/AcmStreamBase.h"

namespace corbelle::platform {

// PCM into the same PCM: the bytes are copied in whole blocks of blockBytes (a frame). At the end
// of the stream a last partial block is padded with silence.
class PcmCopyStream final : public AcmStreamBase {
public:
  explicit PcmCopyStream(std::uint32_t blockBytes) : block_(blockBytes) {}

  AcmStatus Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) override;

protected:
  AcmStatus Transform(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                      unsigned flags, std::uint32_t& sourceUsed,
                      std::uint32_t& destinationUsed) override;

private:
  std::uint32_t block_;
};

} // namespace corbelle::platform
