/*
 * Finds a stream for a format pair by asking the registered kinds in turn.
 */
#include "platform/acm/StreamRegistry.h"

#include "platform/acm/PcmStreamKind.h"

namespace corbelle::platform {

// The first kind that returns a stream wins, so their order matters. On kAcmNotPossible the
// caller's stream is left untouched.
int StreamRegistry::Open(const WaveFormat& source, const WaveFormat& destination,
                         std::unique_ptr<AcmStream>& stream) {
  for (const auto& kind : kinds_) {
    if (auto opened = kind->Open(source, destination)) {
      stream = std::move(opened);
      return kAcmOk;
    }
  }
  return kAcmNotPossible;
}

std::shared_ptr<Acm> MakeSystemAcm() {
  auto registry = std::make_shared<StreamRegistry>();
  registry->Add(std::make_unique<PcmStreamKind>());
  return registry;
}

} // namespace corbelle::platform
