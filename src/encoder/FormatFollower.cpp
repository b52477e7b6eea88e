#include "encoder/FormatFollower.h"

#include "common/WavSampleRecord.h"
#include "platform/codecs/acm/FormatDescription.h"

#include <cstdlib>
#include <memory>

namespace corbelle {

namespace {

// The same sample format whether its record is plain or extensible (16-bit stereo becomes
// extensible at four channels; PCM 32 and float share the extensible tag and size), else the
// same format tag and sample size.
bool SameKind(const WaveFormat& a, const WaveFormat& b) {
  const auto sampleA = WavSampleRecord::Of(a);
  const auto sampleB = WavSampleRecord::Of(b);
  if (sampleA || sampleB) return sampleA == sampleB;
  return a.formatTag == b.formatTag && a.bitsPerSample == b.bitsPerSample;
}

} // namespace

bool FormatFollower::Converts(const WaveFormat& capture, const WaveFormat& output) const {
  std::unique_ptr<platform::AcmStream> stream;
  // The probe's stream is released unused when it goes out of scope.
  return acm_.Open(capture, output, stream) == platform::kAcmOk;
}

std::optional<platform::AcmFormatChoice> FormatFollower::Follow(const WaveFormat& output,
                                                                const WaveFormat& madeFor,
                                                                const WaveFormat& capture) const {
  const std::uint32_t rate =
      output.samplesPerSec == madeFor.samplesPerSec ? capture.samplesPerSec : output.samplesPerSec;
  const std::uint16_t channels =
      output.channels == madeFor.channels ? capture.channels : output.channels;
  // A format already at its rate and channels is not second-guessed: whether it converts shows
  // at the start, and probing here would load a codec for every rate typed.
  if (output.samplesPerSec == rate && output.channels == channels)
    return platform::AcmFormatChoice{{}, {}, output};
  std::optional<platform::AcmFormatChoice> best;
  for (platform::AcmFormatChoice& choice : acm_.Conversions(capture)) {
    const WaveFormat& f = choice.record;
    if (!SameKind(f, output) || f.samplesPerSec != rate || f.channels != channels) continue;
    const auto distance = [&output](const WaveFormat& w) {
      return std::llabs(static_cast<long long>(w.avgBytesPerSec) - output.avgBytesPerSec);
    };
    if (!best || distance(f) < distance(best->record)) best = std::move(choice);
  }
  // A codec of one rate (GSM's 8 kHz) is resampled into as it is.
  if (!best && Converts(capture, output)) return platform::AcmFormatChoice{{}, {}, output};
  return best;
}

std::string FormatFollower::Describe(const WaveFormat& capture) {
  return platform::FormatDescription::Rate(capture.samplesPerSec) + " " +
         platform::FormatDescription::Channels(capture.channels);
}

} // namespace corbelle
