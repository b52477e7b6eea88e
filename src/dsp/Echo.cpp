#include "dsp/Echo.h"

#include "common/Rounding.h"
#include "dsp/SampleArithmetic.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

// A run of the echo for a finite factor, eight samples at a time: a run is never longer than the
// delay line, so no sample of it reads what another wrote.
CORBELLE_DSP_INLINE inline void EchoRun(std::int16_t* out, std::int16_t* delayed, std::size_t run,
                                        double factor) {
  std::size_t k = 0;
  for (; k + 8 <= run; k += 8) {
    dsp::Ints8 now, then, sum;
    dsp::LoadSamples8(out + k, now);
    dsp::LoadSamples8(delayed + k, then);
    dsp::ClipSamples(now + then, sum);
    dsp::StoreSamples8(sum, out + k);
    dsp::Ints8 echo;
    dsp::ClipSamples(__builtin_convertvector(sum, dsp::Doubles8) * factor, echo);
    dsp::StoreSamples8(echo, delayed + k);
  }
  for (; k < run; ++k) {
    const std::int16_t s = dsp::ClipSample(std::int32_t{out[k]} + delayed[k]);
    out[k] = s;
    delayed[k] = dsp::ClipSample(s * factor);
  }
}

} // namespace

void Echo::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  // A delay line needs at least one value: a length that rounds to none (0 ms, negative) echoes
  // the previous sample instead of indexing an empty line.
  const auto n =
      std::max<std::int64_t>(1, RoundHalfEven(format.samplerate / 1000.0 * settings.lengthMs));
  channels_ = format.StateChannels();
  std::vector<std::int16_t>(static_cast<std::size_t>(n) * channels_, 0).swap(delay_);
  factor_ = settings.amp;
  position_ = 0;
}

void Echo::Reset() {
  std::fill(delay_.begin(), delay_.end(), std::int16_t{0});
  position_ = 0;
}

void Echo::Process(const ChainBlock& chainBlock) {
  const std::span<std::int16_t> block = chainBlock.samples;
  const std::size_t n = delay_.size();
  if (n == 0) return; // only before the rate is known
  // The line meets each sample at a place of its own channel. Only a stream cut inside a frame
  // while the echo was off can leave it elsewhere: it goes on in the same frame.
  const std::size_t first = static_cast<std::size_t>(chainBlock.firstChannel) % channels_;
  if (position_ % channels_ != first) position_ += first - position_ % channels_;
  const bool finite = std::isfinite(factor_); // else a silent sample's echo is not a number
  // A run of at most n samples reads only what earlier runs wrote, so its samples do not wait
  // for each other.
  std::size_t at = position_;
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t run = std::min(block.size() - i, n - at);
    std::int16_t* out = block.data() + i;
    std::int16_t* delayed = delay_.data() + at;
    if (finite)
      dsp::RunVersioned([&]() CORBELLE_DSP_INLINE { EchoRun(out, delayed, run, factor_); });
    else
      for (std::size_t k = 0; k < run; ++k) {
        out[k] = dsp::ClipSample(std::int32_t{out[k]} + delayed[k]);
        delayed[k] = dsp::ClipSample(out[k] * factor_);
      }
    i += run;
    at = at + run == n ? 0 : at + run;
  }
  position_ = at;
}

} // namespace corbelle
