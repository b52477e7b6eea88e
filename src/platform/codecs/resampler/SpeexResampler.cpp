#include "platform/codecs/resampler/SpeexResampler.h"

#include "common/RaisedError.h"

#include <speex/speex_resampler.h>

#include <cmath>

namespace corbelle::platform {

namespace {

// The ratio is numerator / kDenominator, in steps of 15 ppm; the joiner's loop follows the
// position of the sound, so it moves between two steps where the drift lies between them. At a
// change libspeexdsp 1.2.1 scales its place between two input frames, a fraction of the old
// denominator, to the new one in 32 bits, and where that overflows it keeps the new ratio's
// numbers but not its step, and later reads outside its filter. Below 2^16 it cannot overflow
// (docs/decisions/0013).
constexpr std::uint32_t kDenominator = 65'521;
// Speex's default: 64 taps, the sound unchanged to 20 kHz at 44.1 kHz (docs/decisions/0013).
constexpr int kQuality = SPEEX_RESAMPLER_QUALITY_DEFAULT;

} // namespace

SpeexResampler::SpeexResampler(int channels, int rate)
    : state_(nullptr), channels_(static_cast<std::uint32_t>(channels)),
      rate_(static_cast<std::uint32_t>(rate)), numerator_(kDenominator) {
  int error = RESAMPLER_ERR_SUCCESS;
  state_ = speex_resampler_init_frac(channels_, numerator_, kDenominator, rate_, rate_, kQuality,
                                     &error);
  if (state_ == nullptr) {
    throw RaisedError(0, std::string("Cannot start the resampler: ") +
                             speex_resampler_strerror(error));
  }
  // Without it the output starts with the filter's half length of silence.
  speex_resampler_skip_zeros(state_);
}

SpeexResampler::~SpeexResampler() { speex_resampler_destroy(state_); }

std::unique_ptr<Resampler> SpeexResampler::Make(int channels, int rate) {
  return std::make_unique<SpeexResampler>(channels, rate);
}

double SpeexResampler::SetRatio(double inputPerOutput) {
  const auto numerator = static_cast<std::uint32_t>(std::llround(inputPerOutput * kDenominator));
  if (numerator != numerator_ &&
      speex_resampler_set_rate_frac(state_, numerator, kDenominator, rate_, rate_) ==
          RESAMPLER_ERR_SUCCESS) {
    numerator_ = numerator;
  }
  return static_cast<double>(numerator_) / kDenominator;
}

ResampledFrames SpeexResampler::Process(std::span<const float> input, std::span<float> output) {
  auto consumed = static_cast<spx_uint32_t>(input.size() / channels_);
  auto produced = static_cast<spx_uint32_t>(output.size() / channels_);
  speex_resampler_process_interleaved_float(state_, input.data(), &consumed, output.data(),
                                            &produced);
  return {consumed, produced};
}

} // namespace corbelle::platform
