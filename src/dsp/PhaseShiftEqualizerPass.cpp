#include "dsp/PhaseShiftEqualizerPass.h"

#include "dsp/SampleArithmetic.h"
#include "dsp/StereoParts.h"
#include "dsp/StridedBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace corbelle {

namespace {

// Frames the phase shifter runs ahead of the bands.
constexpr std::size_t kShifterLead = 4;

} // namespace

template <class Sample> void PhaseShiftEqualizerPass::Process(const ChainBlockOf<Sample>& block) {
  if (shifter_.Channels() == 2)
    ProcessStereo(block);
  else
    ProcessChannels(block);
  shifter_.RestartIfNotFinite();
  if constexpr (std::is_same_v<Sample, float>) bands_.RestartIfNotFinite();
}

template <class Sample>
void PhaseShiftEqualizerPass::ProcessChannels(const ChainBlockOf<Sample>& block) {
  const std::size_t channels = shifter_.Channels();
  const std::size_t pairs = ChannelPairs(block, channels);
  for (std::size_t first = 0; first < 2 * pairs; first += 2)
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      ProcessPair(StridedBlockOf<Sample>(block.samples, first, channels), first);
    });
  // Plain references for the loop to capture, which it then reaches without a load through this.
  PhaseShifter& shifter = shifter_;
  Equalizer& bands = bands_;
  for (std::size_t c = 2 * pairs; c < channels; ++c) {
    const auto one = [&]() CORBELLE_DSP_INLINE {
      // A local of the loop's own version, so that its state stays in registers.
      PhaseShiftKernel kernel = shifter.Kernel(c);
      const auto samples = StridedBlockOf<Sample>::Channel(block, c, channels);
      // No lead here as in ProcessPair: with one, the AVX-512 version of an optimised build
      // (GCC 12) gave other samples, which ChainGolden found.
      auto shifted = [&kernel](Sample v) CORBELLE_DSP_INLINE { return kernel.Next(v); };
      bands.ProcessFrom(samples, c, shifted);
      shifter.Keep(c, kernel);
    };
    // For float samples GCC 12's AVX-512 code of this loop is the slower by a third
    // (docs/decisions/0014).
    if constexpr (std::is_same_v<Sample, float>)
      dsp::RunVersionedUpToAvx2(one);
    else
      dsp::RunVersioned(one);
  }
}

template <class Sample>
CORBELLE_DSP_INLINE inline void PhaseShiftEqualizerPass::ProcessPair(StridedBlockOf<Sample> frames,
                                                                     std::size_t first) {
  StereoPhaseShiftKernel kernel = shifter_.StereoKernel(first); // kept in registers, as above
  const std::size_t count = frames.size();
  std::size_t ahead = 0; // frames through the phase shifter
  // The shifter runs kShifterLead frames ahead of the bands: the bands' work on a frame is then
  // ready to go when the processor takes it in, instead of filling its queues while it waits
  // for the end of the shifter's long chain. The frames in between wait in registers.
  dsp::Doubles2 waiting[kShifterLead] = {};
  for (std::size_t k = 0; k < kShifterLead && ahead < count; ++k)
    waiting[k] = kernel.Next(&frames[ahead++]);
  auto shifted = [&](const Sample*) CORBELLE_DSP_INLINE {
    const dsp::Doubles2 next = waiting[0];
    for (std::size_t k = 0; k + 1 < kShifterLead; ++k)
      waiting[k] = waiting[k + 1];
    if (ahead < count) waiting[kShifterLead - 1] = kernel.Next(&frames[ahead++]);
    return next;
  };
  bands_.ProcessFramesFrom(frames, first, shifted);
  shifter_.Keep(first, kernel);
}

template <class Sample>
void PhaseShiftEqualizerPass::ProcessStereo(const ChainBlockOf<Sample>& block) {
  const auto lone = [this](std::size_t channel, Sample s) {
    return bands_.Next(channel, shifter_.Next(channel, s));
  };
  const auto whole = [this](std::span<Sample> frames) CORBELLE_DSP_INLINE {
    ProcessPair(StridedBlockOf<Sample>(frames, 0, 2), 0);
  };
  StereoParts(block).Run(lone, whole);
}

template void PhaseShiftEqualizerPass::Process(const ChainBlock&);
template void PhaseShiftEqualizerPass::Process(const FloatChainBlock&);

} // namespace corbelle
