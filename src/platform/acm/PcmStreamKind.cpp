/*
 * Opens a copying stream when source and destination are the same PCM format, and declines
 * everything else with null.
 */
#include "platform/acm/PcmStreamKind.h"

#include "platform/acm/PcmCopyStream.h"

namespace corbelle::platform {

std::unique_ptr<AcmStream> PcmStreamKind::Open(const WaveFormat& source,
                                               const WaveFormat& destination) const {
  // The block must be whole bytes per sample times channels: 16-bit stereo needs 16 / 8 * 2 = 4.
  if (source.formatTag != WaveFormat::kTagPcm || !(source == destination) ||
      source.blockAlign == 0 || source.bitsPerSample == 0 ||
      source.blockAlign != source.bitsPerSample / 8 * source.channels)
    return nullptr;
  return std::make_unique<PcmCopyStream>(source.blockAlign);
}

} // namespace corbelle::platform
