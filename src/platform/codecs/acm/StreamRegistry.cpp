/*
 * Asks the registered kinds in the order they were added: opening stops at the first that gives a
 * stream, while listing gathers from all of them. MakeSystemAcm builds a registry holding just the
 * PCM kind.
 */
#include "platform/codecs/acm/StreamRegistry.h"

#include "platform/codecs/acm/PcmStreamKind.h"

#include <algorithm>

namespace corbelle::platform {

AcmStatus StreamRegistry::Open(const WaveFormat& source, const WaveFormat& destination,
                               std::unique_ptr<AcmStream>& stream) {
  for (const auto& kind : kinds_) {
    if (auto opened = kind->Open(source, destination)) {
      // Set on success only; after kAcmNotPossible the caller's pointer is as it was.
      stream = std::move(opened);
      return kAcmOk;
    }
  }
  return kAcmNotPossible;
}

std::vector<AcmFormatChoice> StreamRegistry::Conversions(const WaveFormat& source) const {
  std::vector<AcmFormatChoice> all;
  for (const auto& kind : kinds_) {
    std::vector<AcmFormatChoice> offered;
    kind->Conversions(source, offered);
    for (auto& choice : offered) {
      // Only the records are compared, so a repeat is dropped even where its texts differ.
      const bool listed = std::any_of(all.begin(), all.end(), [&](const AcmFormatChoice& c) {
        return c.record == choice.record;
      });
      if (!listed) all.push_back(std::move(choice));
    }
  }
  return all;
}

std::shared_ptr<Acm> MakeSystemAcm() {
  auto registry = std::make_shared<StreamRegistry>();
  registry->Add(std::make_unique<PcmStreamKind>());
  return registry;
}

} // namespace corbelle::platform
