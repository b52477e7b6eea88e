#include "dsp/PhaseShiftEqualizerPass.h"

#include "dsp/SampleArithmetic.h"
#include "dsp/StereoParts.h"
#include "dsp/StridedBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

namespace {

// Frames the phase shifter runs ahead of the bands in stereo.
constexpr std::size_t kShifterLead = 4;

} // namespace

void PhaseShiftEqualizerPass::Process(const ChainBlock& block) {
  if (shifter_.Channels() == 2)
    ProcessStereo(block);
  else
    ProcessMono(block);
  shifter_.RestartIfNotFinite();
}

void PhaseShiftEqualizerPass::ProcessMono(const ChainBlock& block) {
  // Plain references for the loop to capture, which it then reaches without a load through this.
  PhaseShifter& shifter = shifter_;
  Equalizer& bands = bands_;
  dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
    // A local of the loop's own version, so that its state stays in registers.
    PhaseShiftKernel kernel = shifter.Kernel(0);
    auto shifted = [&kernel](std::int16_t s) CORBELLE_DSP_INLINE { return kernel.Next(s); };
    bands.ProcessFrom(StridedBlock(block.samples), 0, shifted);
    shifter.Keep(0, kernel);
  });
}

void PhaseShiftEqualizerPass::ProcessStereo(const ChainBlock& block) {
  const auto lone = [this](std::size_t channel, std::int16_t s) {
    return bands_.Sample(channel, shifter_.Sample(channel, s));
  };
  const auto whole = [this](std::span<std::int16_t> frames) CORBELLE_DSP_INLINE {
    StereoPhaseShiftKernel kernel = shifter_.StereoKernel(); // kept in registers, as above
    const std::int16_t* const samples = frames.data();
    const std::size_t count = frames.size();
    std::size_t ahead = 0; // samples through the phase shifter
    // The shifter runs kShifterLead frames ahead of the bands: the bands' work on a frame is then
    // ready to go when the processor takes it in, instead of filling its queues while it waits
    // for the end of the shifter's long chain. The frames in between wait in registers.
    dsp::Doubles2 waiting[kShifterLead] = {};
    for (std::size_t k = 0; k < kShifterLead && ahead < count; ++k, ahead += 2)
      waiting[k] = kernel.Next(samples + ahead);
    auto shifted = [&](const std::int16_t*) CORBELLE_DSP_INLINE {
      const dsp::Doubles2 next = waiting[0];
      for (std::size_t k = 0; k + 1 < kShifterLead; ++k)
        waiting[k] = waiting[k + 1];
      if (ahead < count) {
        waiting[kShifterLead - 1] = kernel.Next(samples + ahead);
        ahead += 2;
      }
      return next;
    };
    bands_.ProcessFramesFrom(StridedBlock(frames, 0, 2), shifted);
    shifter_.Keep(kernel);
  };
  StereoParts(block).Run(lone, whole);
}

} // namespace corbelle
