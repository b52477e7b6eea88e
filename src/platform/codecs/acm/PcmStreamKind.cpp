#include "platform/codecs/acm/PcmStreamKind.h"

#include "platform/codecs/acm/FormatDescription.h"
#include "platform/codecs/acm/PcmCopyStream.h"

namespace corbelle::platform {

namespace {

bool PlainPcm(const WaveFormat& f) {
  return f.formatTag == WaveFormat::kTagPcm && f.blockAlign != 0 && f.bitsPerSample != 0 &&
         f.blockAlign == f.bitsPerSample / 8 * f.channels;
}

} // namespace

std::unique_ptr<AcmStream> PcmStreamKind::Open(const WaveFormat& source,
                                               const WaveFormat& destination) const {
  if (!PlainPcm(source) || !(source == destination)) return nullptr;
  return std::make_unique<PcmCopyStream>(source.blockAlign);
}

void PcmStreamKind::Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const {
  if (!PlainPcm(source) || !source.extra.empty()) return;
  out.push_back(
      {"PCM",
       FormatDescription::Sampled(source.samplesPerSec, source.bitsPerSample, source.channels),
       source});
}

} // namespace corbelle::platform
