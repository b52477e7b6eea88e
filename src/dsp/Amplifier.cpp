#include "dsp/Amplifier.h"

#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace corbelle {

namespace {

// Eight samples at a time, for a finite factor.
void AmplifyBy(std::span<std::int16_t> block, double g) {
  dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
    std::size_t i = 0;
    for (; i + 8 <= block.size(); i += 8) {
      dsp::Ints8 in;
      dsp::LoadSamples8(&block[i], in);
      dsp::Doubles8 product;
      dsp::StoredAsFloat(__builtin_convertvector(in, dsp::Doubles8) * g, product);
      dsp::Ints8 out;
      dsp::ClipSamples(product, out);
      dsp::StoreSamples8(out, &block[i]);
    }
    // Takes the up to seven samples left over: a block of 20 has two groups of eight and then
    // these four.
    for (; i < block.size(); ++i)
      block[i] = dsp::ClipSample(dsp::StoredAsFloat(block[i] * g));
  });
}

// The same for float samples: the product of two floats rounded to a float is the float product.
void AmplifyBy(std::span<float> block, double g) {
  const auto factor = static_cast<float>(g);
  dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
    std::size_t i = 0;
    for (; i + 8 <= block.size(); i += 8) {
      dsp::Floats8 v;
      std::memcpy(&v, &block[i], sizeof v);
      dsp::TameLanes(v * factor, v);
      std::memcpy(&block[i], &v, sizeof v);
    }
    for (; i < block.size(); ++i)
      block[i] = dsp::KeptFloat(block[i] * g);
  });
}

} // namespace

double Amplifier::Factor(const Settings& settings) {
  // 0 dB gives 1 and 20 dB gives 10.
  return dsp::StoredAsFloat(std::pow(10.0, static_cast<double>(settings.gainDb) / 20));
}

void Amplifier::Init(const ChainFormat& format, const Settings& settings) {
  channels_ = format.StateChannels();
  factor_ = from_ = Factor(settings);
}

// from_ stays as it is, so after several changes between two blocks only the last one is ramped
// to.
void Amplifier::Change(const ChainFormat&, const Settings& settings) { factor_ = Factor(settings); }

template <class Sample> void Amplifier::Process(const ChainBlockOf<Sample>& chainBlock) {
  const double from = std::exchange(from_, factor_);
  // An infinite gain has no way there: it takes over at once.
  if (from != factor_ && std::isfinite(from) && std::isfinite(factor_)) {
    ProcessChange(chainBlock, from);
    return;
  }
  const std::span<Sample> block = chainBlock.samples;
  if (!std::isfinite(factor_)) { // a silent sample times an infinite gain is not a number
    for (auto& s : block)
      s = dsp::Kept<Sample>(dsp::StoredAsFloat(s * factor_));
    return;
  }
  AmplifyBy(block, factor_);
}

template <class Sample>
void Amplifier::ProcessChange(const ChainBlockOf<Sample>& block, double from) const {
  const BlockRamp ramp(block, channels_);
  const std::span<Sample> samples = block.samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double g = dsp::StoredAsFloat(BlockRamp::Between(from, factor_, ramp.At(i)));
    samples[i] = dsp::Kept<Sample>(dsp::StoredAsFloat(samples[i] * g));
  }
}

template void Amplifier::Process(const ChainBlock&);
template void Amplifier::Process(const FloatChainBlock&);

} // namespace corbelle
