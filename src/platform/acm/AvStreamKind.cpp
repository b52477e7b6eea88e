/*
 * Offers and opens conversions into the codec formats, and assembles the registry that joins them
 * with the plain PCM copy. Conversions lists setups for a chooser as format records; Open takes
 * such a source and destination pair and matches it back to a setup. A null from Open means "not
 * mine", which lets the registry go on to its next kind.
 */
#include "platform/acm/AvStreamKind.h"

#include "platform/acm/AvCodecStream.h"
#include "platform/acm/CodecFormats.h"
#include "platform/acm/PcmStreamKind.h"
#include "platform/acm/StreamRegistry.h"

namespace corbelle::platform {

std::unique_ptr<AcmStream> AvStreamKind::Open(const WaveFormat& source,
                                              const WaveFormat& destination) const {
  if (source == destination) return nullptr;
  const auto setup = CodecFormats::Match(source, destination);
  if (!setup) return nullptr;
  return AvCodecStream::Create(source, *setup);
}

void AvStreamKind::Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const {
  // Setups whose encoder the library lacks are skipped, so they never appear as a choice.
  for (const auto& setup : CodecFormats::Offered(source))
    if (AvCodecStream::Available(setup.codec))
      out.push_back({CodecFormats::TagName(setup.codec), CodecFormats::Describe(setup),
                     CodecFormats::Record(setup)});
}

std::shared_ptr<Acm> MakeCodecAcm() {
  // The codecs list first so the chooser shows their order; the same PCM still opens as a copy.
  auto registry = std::make_shared<StreamRegistry>();
  registry->Add(std::make_unique<AvStreamKind>());
  registry->Add(std::make_unique<PcmStreamKind>());
  return registry;
}

} // namespace corbelle::platform
