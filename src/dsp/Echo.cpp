#include "dsp/Echo.h"

#include "common/Rounding.h"
#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corbelle {

namespace {

// The past the line keeps at least: the longest echo the settings window sets.
constexpr std::int64_t kHeldMs = 1000;

// A run of the echo for a finite factor, eight samples at a time: a run is never longer than the
// delay, so no sample of it reads what another wrote.
CORBELLE_DSP_INLINE inline void EchoRun(std::int16_t* out, const float* delayed, float* written,
                                        std::size_t run, double factor) {
  std::size_t k = 0;
  for (; k + 8 <= run; k += 8) {
    dsp::Ints8 now, sum;
    dsp::Floats8 then;
    dsp::LoadSamples8(out + k, now);
    std::memcpy(&then, delayed + k, sizeof then);
    dsp::ClipSamples(now + __builtin_convertvector(then, dsp::Ints8), sum);
    dsp::StoreSamples8(sum, out + k);
    dsp::Ints8 echo;
    dsp::ClipSamples(__builtin_convertvector(sum, dsp::Doubles8) * factor, echo);
    const dsp::Floats8 kept = __builtin_convertvector(echo, dsp::Floats8);
    std::memcpy(written + k, &kept, sizeof kept);
  }
  for (; k < run; ++k) {
    const std::int16_t s = dsp::ClipSample(out[k] + double{delayed[k]});
    out[k] = s;
    written[k] = dsp::ClipSample(s * factor);
  }
}

// The same for float samples: a sum or a product of two floats rounded to a float is the float
// sum or product.
CORBELLE_DSP_INLINE inline void EchoRun(float* out, const float* delayed, float* written,
                                        std::size_t run, double factor) {
  const auto f = static_cast<float>(factor);
  std::size_t k = 0;
  for (; k + 8 <= run; k += 8) {
    dsp::Floats8 now, then, sum, echo;
    std::memcpy(&now, out + k, sizeof now);
    std::memcpy(&then, delayed + k, sizeof then);
    dsp::TameLanes(now + then, sum);
    std::memcpy(out + k, &sum, sizeof sum);
    dsp::TameLanes(sum * f, echo);
    std::memcpy(written + k, &echo, sizeof echo);
  }
  for (; k < run; ++k) {
    out[k] = dsp::KeptFloat(out[k] + double{delayed[k]});
    written[k] = dsp::KeptFloat(out[k] * factor);
  }
}

} // namespace

std::size_t Echo::DelayOf(const ChainFormat& format, const Settings& settings) const {
  // A delay line needs at least one value: a length that rounds to none (0 ms, negative) echoes
  // the previous sample instead of indexing an empty line.
  const auto n =
      std::max<std::int64_t>(1, RoundHalfEven(format.samplerate / 1000.0 * settings.lengthMs));
  return static_cast<std::size_t>(n) * channels_;
}

void Echo::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  channels_ = format.StateChannels();
  delay_ = nextDelay_ = DelayOf(format, settings);
  const auto held = static_cast<std::size_t>(format.samplerate * kHeldMs / 1000) * channels_;
  std::vector<float>(std::max(delay_, held), 0).swap(line_);
  factor_ = nextFactor_ = settings.amp;
  position_ = 0;
}

void Echo::Change(const ChainFormat& format, const Settings& settings) {
  if (line_.empty()) {
    Init(format, settings);
    return;
  }
  nextDelay_ = DelayOf(format, settings);
  if (nextDelay_ > line_.size()) Grow(nextDelay_);
  nextFactor_ = settings.amp;
}

void Echo::Grow(std::size_t size) {
  std::vector<float> grown(size, 0);
  const std::size_t held = line_.size();
  for (std::size_t back = 1; back <= held; ++back)
    grown[(position_ + size - back) % size] = line_[(position_ + held - back) % held];
  line_.swap(grown);
}

void Echo::Reset() {
  std::fill(line_.begin(), line_.end(), 0.0f);
  position_ = 0;
  delay_ = nextDelay_;
  factor_ = nextFactor_;
}

template <class Sample> void Echo::Process(const ChainBlockOf<Sample>& block) {
  const std::size_t size = line_.size();
  if (size == 0) return; // only before the rate is known
  // The line meets each sample at a place of its own channel. Only a stream cut inside a frame
  // while the echo was off can leave it elsewhere: it goes on in the same frame.
  const std::size_t first = static_cast<std::size_t>(block.firstChannel) % channels_;
  if (position_ % channels_ != first)
    position_ = (position_ + first - position_ % channels_) % size;
  const bool sameFactor =
      factor_ == nextFactor_ || (std::isnan(factor_) && std::isnan(nextFactor_));
  if (delay_ != nextDelay_ || !sameFactor) {
    ProcessChange(block);
    delay_ = nextDelay_;
    factor_ = nextFactor_;
    return;
  }
  ProcessSteady(block.samples);
}

template <class Sample> void Echo::ProcessSteady(std::span<Sample> block) {
  const std::size_t size = line_.size();
  const bool finite = std::isfinite(factor_); // else a silent sample's echo is not a number
  // A run of at most one delay reads only what earlier runs wrote, so its samples do not wait
  // for each other; it ends where the place it writes or the place it reads reaches the line's
  // end.
  std::size_t at = position_;
  std::size_t from = (position_ + size - delay_) % size;
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t run = std::min({block.size() - i, size - at, size - from, delay_});
    Sample* out = block.data() + i;
    const float* delayed = line_.data() + from;
    float* written = line_.data() + at;
    if (finite)
      dsp::RunVersioned([&]()
                            CORBELLE_DSP_INLINE { EchoRun(out, delayed, written, run, factor_); });
    else
      for (std::size_t k = 0; k < run; ++k) {
        out[k] = dsp::Kept<Sample>(out[k] + double{delayed[k]});
        written[k] = dsp::Kept<Sample>(out[k] * factor_);
      }
    i += run;
    at = at + run == size ? 0 : at + run;
    from = from + run == size ? 0 : from + run;
  }
  position_ = at;
}

// The block after a change, one sample after another: the echo fades from the old delay's place
// to the new one's and the factor moves to the new one. A factor that is not finite has no way
// there and takes over at once.
template <class Sample> void Echo::ProcessChange(const ChainBlockOf<Sample>& block) {
  const BlockRamp ramp(block, channels_);
  const bool moveFactor = std::isfinite(factor_) && std::isfinite(nextFactor_);
  const std::size_t size = line_.size();
  const std::span<Sample> samples = block.samples;
  std::size_t at = position_;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = ramp.At(i);
    const double before = line_[(at + size - delay_) % size];
    const double after = line_[(at + size - nextDelay_) % size];
    const Sample s = dsp::Kept<Sample>(samples[i] + BlockRamp::Between(before, after, t));
    samples[i] = s;
    const double factor =
        moveFactor ? dsp::StoredAsFloat(BlockRamp::Between(factor_, nextFactor_, t)) : nextFactor_;
    line_[at] = dsp::Kept<Sample>(s * factor);
    at = at + 1 == size ? 0 : at + 1;
  }
  position_ = at;
}

template void Echo::Process(const ChainBlock&);
template void Echo::Process(const FloatChainBlock&);

} // namespace corbelle
