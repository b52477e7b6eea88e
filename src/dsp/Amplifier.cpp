#include "dsp/Amplifier.h"

#include "dsp/SampleArithmetic.h"

#include <cmath>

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
    for (; i < block.size(); ++i)
      block[i] = dsp::ClipSample(dsp::StoredAsFloat(block[i] * g));
  });
}

} // namespace

void Amplifier::Init(const ChainFormat&, const Settings& settings) {
  factor_ = dsp::StoredAsFloat(std::pow(10.0, static_cast<double>(settings.gainDb) / 20));
}

void Amplifier::Process(const ChainBlock& chainBlock) const {
  const std::span<std::int16_t> block = chainBlock.samples;
  if (!std::isfinite(factor_)) { // a silent sample times an infinite gain is not a number
    for (auto& s : block)
      s = dsp::ClipSample(dsp::StoredAsFloat(s * factor_));
    return;
  }
  AmplifyBy(block, factor_);
}

} // namespace corbelle
