/*
 * Opens streams that copy instead of converting, each sharing this object's state, so that the
 * log, the planned refusals and the open count carry on through the stream.
 */
#include "platform/codecs/acm/FakeAcm.h"

#include "platform/codecs/acm/FakeAcmStream.h"
#include "platform/codecs/acm/PcmCopyStream.h"

namespace corbelle::platform {

AcmStatus FakeAcm::Open(const WaveFormat& source, const WaveFormat& destination,
                        std::unique_ptr<AcmStream>& stream) {
  state_->log.push_back("open");
  // Stored before the refusal check, so a test can also read the destination of a refused open.
  state_->lastDestination = destination;
  if (state_->Refuses(Call::Open)) return kAcmNotPossible;
  const std::uint32_t block = state_->sourceBlock != 0 ? state_->sourceBlock : source.blockAlign;
  stream = std::make_unique<FakeAcmStream>(state_, std::make_unique<PcmCopyStream>(block));
  return kAcmOk;
}

} // namespace corbelle::platform

namespace corbelle::platform {

std::vector<AcmFormatChoice> FakeAcm::Conversions(const WaveFormat& source) const {
  if (!state_->conversions.empty()) return state_->conversions;
  return {{"PCM", "as captured", source}};
}

} // namespace corbelle::platform
