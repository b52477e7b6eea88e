#include "dsp/Equalizer.h"

#include "common/Rounding.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/StereoParts.h"

#include <cmath>

namespace corbelle {

namespace {

constexpr double kLowestBandHz = 80;

} // namespace

void Equalizer::SetBandCount(std::size_t count) {
  bands_.assign(count, IIRFilter{});
  states_.assign(count, {});
}

void Equalizer::Init(const ChainFormat& format, const Settings& settings) {
  if (format.samplerate == 0) return;
  channels_ = format.StateChannels();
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
  Reset();
}

void Equalizer::Reset() {
  for (auto& band : states_)
    band.fill(BiquadState{});
}

// Where the processor has them, the four lanes of a step take one instruction each.
void Equalizer::Process(const ChainBlock& block) {
  if (channels_ == 2) {
    const auto lone = [this](std::size_t channel, std::int16_t s) { return Sample(channel, s); };
    const auto whole = [this](std::span<std::int16_t> frames) CORBELLE_DSP_INLINE {
      auto frame = [](const std::int16_t* f) CORBELLE_DSP_INLINE {
        return dsp::Doubles2{static_cast<double>(f[0]), static_cast<double>(f[1])};
      };
      ProcessFramesFrom(StridedBlock(frames, 0, 2), frame);
    };
    StereoParts(block).Run(lone, whole);
    return;
  }
  for (std::size_t c = 0; c < channels_; ++c)
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      auto unchanged = [](std::int16_t s) CORBELLE_DSP_INLINE { return s; };
      ProcessFrom(StridedBlock::Channel(block, c, channels_), c, unchanged);
    });
}

} // namespace corbelle
