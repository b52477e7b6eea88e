#include "platform/codecs/acm/PcmStreamKind.h"

#include "common/WavSampleRecord.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/FormatDescription.h"
#include "platform/codecs/acm/PcmCopyStream.h"

namespace corbelle::platform {

namespace {

bool PlainPcm(const WaveFormat& f) {
  return f.formatTag == WaveFormat::kTagPcm && f.blockAlign != 0 && f.bitsPerSample != 0 &&
         f.blockAlign == f.bitsPerSample / 8 * f.channels;
}

// Samples with no codec: plain PCM, or plain float (a take's float samples into a float file).
bool Samples(const WaveFormat& f) {
  return PlainPcm(f) || (f.formatTag == WavSampleRecord::kTagFloat && f.extra.empty() &&
                         WavSampleRecord::Of(f).has_value());
}

} // namespace

std::unique_ptr<AcmStream> PcmStreamKind::Open(const WaveFormat& source,
                                               const WaveFormat& destination) const {
  if (!Samples(source) || !(source == destination)) return nullptr;
  return std::make_unique<PcmCopyStream>(source.blockAlign);
}

void PcmStreamKind::Conversions(const WaveFormat& source, std::vector<AcmFormatChoice>& out) const {
  if (!PlainPcm(source) || !source.extra.empty()) return;
  // A take of 16-bit PCM is written in every sample format at its rate and channels.
  const auto offered = CodecFormats::Offered(source);
  if (!offered.empty()) {
    for (const auto& setup : offered)
      if (CodecFormats::FromSamples(source, setup))
        out.push_back({CodecFormats::TagName(setup.codec), CodecFormats::Describe(setup),
                       CodecFormats::Record(setup)});
    return;
  }
  out.push_back(
      {"PCM",
       FormatDescription::Sampled(source.samplesPerSec, source.bitsPerSample, source.channels),
       source});
}

} // namespace corbelle::platform
