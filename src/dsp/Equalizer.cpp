#include "dsp/Equalizer.h"

#include "common/Rounding.h"
#include "dsp/BlockRamp.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/StereoParts.h"

#include <cmath>
#include <type_traits>

namespace corbelle {

namespace {

constexpr double kLowestBandHz = 80;

// The coefficients a place t of the way from one design to another, each kept as a float.
BiquadCoefficients Between(const BiquadCoefficients& from, const BiquadCoefficients& to, double t) {
  const auto at = [t](float a, float b) { return static_cast<float>(BlockRamp::Between(a, b, t)); };
  return {at(from.b0, to.b0), at(from.b1, to.b1), at(from.b2, to.b2), at(from.a1, to.a1),
          at(from.a2, to.a2)};
}

} // namespace

void Equalizer::SetBandCount(std::size_t count) {
  bands_.assign(count, IIRFilter{});
  states_.assign(count, {});
  from_.assign(count, BiquadCoefficients{});
  fromEnabled_.assign(count, false);
  changing_ = false;
  designed_ = false;
}

void Equalizer::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  channels_ = format.StateChannels();
  Design(format, settings);
  changing_ = false;
  designed_ = true;
  Reset();
}

void Equalizer::Change(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  if (!designed_) {
    Init(format, settings);
    return;
  }
  // Several changes before a block: the block moves from what the last block ran on.
  if (!changing_)
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      fromEnabled_[i] = bands_[i].Enabled();
      from_[i] = fromEnabled_[i] ? bands_[i].Coefficients() : BiquadCoefficients::Identity();
    }
  Design(format, settings);
  changing_ = true;
}

void Equalizer::Design(const ChainFormat& format, const Settings& settings) {
  const double sr = format.samplerate;
  const double top = static_cast<double>(RoundHalfEven(sr / 3));
  const float bw = static_cast<float>(std::log(top / kLowestBandHz) / 4);
  const std::size_t n = bands_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // One band has no spread to share out: it sits at the bottom, 80 Hz.
    const double exponent = n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
    const float f = static_cast<float>(kLowestBandHz * std::pow(top / kLowestBandHz, exponent));
    IIRFilter& band = bands_[i];
    band.CreateBiquadIIR(IIRFilter::PeakingEQ, settings.gainsDb[i], f, static_cast<float>(sr), bw);
    // At very low rates a band can lie beyond half the rate or get no width, and absurd gains
    // give coefficients that are not finite: such a band would only blow up.
    band.SetEnabled(f > 0 && f < sr / 2 && band.IsStable());
  }
}

void Equalizer::Reset() {
  for (auto& band : states_)
    band.fill(BiquadState{});
}

// Where the processor has them, the four lanes of a step take one instruction each.
template <class Sample> void Equalizer::Process(const ChainBlockOf<Sample>& block) {
  ProcessBands(block);
  if constexpr (std::is_same_v<Sample, float>) RestartIfNotFinite();
}

void Equalizer::RestartIfNotFinite() {
  for (auto& band : states_)
    for (auto& state : band)
      if (!state.Finite()) state = BiquadState{};
}

template <class Sample> void Equalizer::ProcessBands(const ChainBlockOf<Sample>& block) {
  if (changing_) {
    ProcessChange(block);
    changing_ = false;
    return;
  }
  auto frame = [](const Sample* f) CORBELLE_DSP_INLINE {
    return dsp::Doubles2{static_cast<double>(f[0]), static_cast<double>(f[1])};
  };
  if (channels_ == 2) {
    const auto lone = [this](std::size_t channel, Sample s) { return Next(channel, s); };
    const auto whole = [this, &frame](std::span<Sample> frames) CORBELLE_DSP_INLINE {
      ProcessFramesFrom(StridedBlockOf<Sample>(frames, 0, 2), 0, frame);
    };
    StereoParts(block).Run(lone, whole);
    return;
  }
  const std::size_t pairs = ChannelPairs(block, channels_);
  for (std::size_t first = 0; first < 2 * pairs; first += 2)
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      ProcessFramesFrom(StridedBlockOf<Sample>(block.samples, first, channels_), first, frame);
    });
  for (std::size_t c = 2 * pairs; c < channels_; ++c)
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      auto unchanged = [](Sample s) CORBELLE_DSP_INLINE { return s; };
      ProcessFrom(StridedBlockOf<Sample>::Channel(block, c, channels_), c, unchanged);
    });
}

// The block after a change, band after band and one sample after another, each sample with the
// coefficients of its place on the way from the old design to the new one.
template <class Sample> void Equalizer::ProcessChange(const ChainBlockOf<Sample>& block) {
  const BlockRamp ramp(block, channels_);
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const bool enabled = bands_[i].Enabled();
    if (!fromEnabled_[i] && !enabled) continue;
    if (!fromEnabled_[i]) states_[i].fill(BiquadState{}); // its memory is from before it passed
    const BiquadCoefficients& from = from_[i];
    const BiquadCoefficients to =
        enabled ? bands_[i].Coefficients() : BiquadCoefficients::Identity();
    // A slider moves one band: the others keep their design, and need no way there.
    const bool same = from.b0 == to.b0 && from.b1 == to.b1 && from.b2 == to.b2 &&
                      from.a1 == to.a1 && from.a2 == to.a2;
    for (std::size_t c = 0; c < channels_; ++c) {
      const auto samples = StridedBlockOf<Sample>::Channel(block, c, channels_);
      BiquadState& state = states_[i][c];
      for (std::size_t j = 0; j < samples.size(); ++j)
        samples[j] = state.Next(same ? to : Between(from, to, ramp.At(c, j)), samples[j]);
    }
  }
}

template void Equalizer::Process(const ChainBlock&);
template void Equalizer::Process(const FloatChainBlock&);

} // namespace corbelle
