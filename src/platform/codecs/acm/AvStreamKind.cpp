#include "platform/codecs/acm/AvStreamKind.h"

#include "platform/codecs/acm/AvCodecStream.h"
#include "platform/codecs/acm/AvLibrary.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/PcmStreamKind.h"
#include "platform/codecs/acm/StreamRegistry.h"

namespace corbelle::platform {

AvStreamKind::AvStreamKind(std::shared_ptr<AvLibrary> av) : av_(std::move(av)) {}

// The formats are matched before the library is opened: a pair no codec converts must not cost
// a PCM recording the library's loading.
std::unique_ptr<AcmStream> AvStreamKind::Open(const WaveFormat& source,
                                              const WaveFormat& destination) const {
  if (source == destination) return nullptr;
  const auto setup = CodecFormats::Match(source, destination);
  // The sample formats are the encoder's to make from the take's samples.
  if (!setup || CodecFormats::FromSamples(source, *setup)) return nullptr;
  return AvCodecStream::Create(av_, source, *setup);
}

void AvStreamKind::Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const {
  // The sample formats need no codec, so they are offered with the library or without it.
  for (const auto& setup : CodecFormats::Offered(source))
    if (CodecFormats::FromSamples(source, setup) || AvCodecStream::Available(*av_, setup.codec))
      out.push_back({CodecFormats::TagName(setup.codec), CodecFormats::Describe(setup),
                     CodecFormats::Record(setup)});
}

std::shared_ptr<Acm> MakeCodecAcm() { return MakeCodecAcm(AvLibrary::Shared()); }

std::shared_ptr<Acm> MakeCodecAcm(std::shared_ptr<AvLibrary> av) {
  // The codecs list first so the chooser shows their order; the same PCM still opens as a copy.
  auto registry = std::make_shared<StreamRegistry>();
  registry->Add(std::make_unique<AvStreamKind>(std::move(av)));
  registry->Add(std::make_unique<PcmStreamKind>());
  return registry;
}

} // namespace corbelle::platform
