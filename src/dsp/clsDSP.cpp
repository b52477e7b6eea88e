#include "dsp/clsDSP.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/SampleRate.h"
#include "dsp/SampleArithmetic.h"

namespace corbelle {

namespace {

constexpr int kErrorNumber = 32000;
constexpr auto kMaxBands = static_cast<std::int32_t>(Equalizer::kMaxBands);
constexpr std::int32_t kDefaultBands = 7;
constexpr float kMaxEchoAmp = 0.9f;

} // namespace

clsDSP::clsDSP() : bandGains_(kDefaultBands, 0.0f) {
  amplifier_.Init(Format(), {static_cast<float>(amplifyDb_)});
  InitEcho();
  equalizer_.SetBandCount(kDefaultBands);
}

void clsDSP::Setsamplerate(std::int32_t hz) {
  if (hz < 1 || hz > kMaxSampleRate) throw RaisedError(kErrorNumber, "invalid samplerate");
  samplerate_ = hz;
  ReinitEffects();
}

void clsDSP::SetChannels(std::int16_t channels) {
  if (channels < 1 || channels > 2) throw RaisedError(kErrorNumber, "invalid channels");
  channels_ = channels;
  ReinitEffects();
}

void clsDSP::SetAmplifyDB(std::int32_t db) {
  amplifyDb_ = db;
  amplifier_.Init(Format(), {static_cast<float>(db)});
}

void clsDSP::SetEchoLength(std::int32_t ms) {
  echoLength_ = ms;
  InitEcho();
}

void clsDSP::SetEchoAmp(float factor) {
  echoAmp_ = factor > kMaxEchoAmp ? kMaxEchoAmp : factor;
  InitEcho();
}

void clsDSP::SetPhaseShiftWet(float v) {
  phaseWet_ = v;
  InitPhaseShift();
}

void clsDSP::SetPhaseShiftDry(float v) {
  phaseDry_ = v;
  InitPhaseShift();
}

void clsDSP::SetPhaseShiftFeedback(float v) {
  phaseFeedback_ = v;
  InitPhaseShift();
}

void clsDSP::SetPhaseShiftSweepRate(float v) {
  sweepRate_ = v;
  InitPhaseShift();
}

void clsDSP::SetPhaseShiftSweepRange(float v) {
  sweepRange_ = v;
  InitPhaseShift();
}

void clsDSP::SetPhaseShiftFrequency(float v) {
  phaseFrequency_ = v;
  InitPhaseShift();
}

std::size_t clsDSP::CheckedBand(std::int32_t Index) const {
  if (Index < 0 || Index >= EqualizerBands()) throw RaisedError(kErrorNumber, "Out Of Bounds!");
  return static_cast<std::size_t>(Index);
}

std::int32_t clsDSP::EqualizerBandFrequency(std::int32_t Index) const {
  return RoundToInt32(equalizer_.BandFrequency(CheckedBand(Index)));
}

float clsDSP::EqualizerBandGainDB(std::int32_t Index) const {
  return bandGains_[CheckedBand(Index)];
}

void clsDSP::SetEqualizerBandGainDB(std::int32_t Index, float gain_db) {
  bandGains_[CheckedBand(Index)] = gain_db;
  InitEqualizer();
}

void clsDSP::SetEqualizerBands(std::int32_t lngBands) {
  if (lngBands < 1 || lngBands > kMaxBands) throw RaisedError(kErrorNumber, "Out Of Bounds!");
  const auto n = static_cast<std::size_t>(lngBands);
  bandGains_.assign(n, 0.0f);
  equalizer_.SetBandCount(n);
  InitEqualizer();
}

void clsDSP::ReinitEffects() {
  if (!Ready()) return;
  nextChannel_ = 0;
  InitEcho();
  InitPhaseShift();
  InitEqualizer();
}

void clsDSP::InitEcho() { echo_.Init(Format(), {echoLength_, echoAmp_}); }

void clsDSP::InitPhaseShift() {
  phaseShifter_.Init(
      Format(), {phaseWet_, phaseDry_, phaseFeedback_, sweepRate_, sweepRange_, phaseFrequency_});
}

void clsDSP::InitEqualizer() { equalizer_.Init(Format(), {bandGains_}); }

void clsDSP::ProcessSamples(std::span<std::int16_t> intSamples) {
  if (!Ready()) return;
  const ChainBlock block{intSamples, nextChannel_};
  nextChannel_ = static_cast<std::int16_t>((nextChannel_ + intSamples.size()) %
                                           static_cast<std::size_t>(channels_));
  if (effectsUsed_ & EffectAmplify) amplifier_.Process(block);
  if (effectsUsed_ & EffectEcho) echo_.Process(block);
  const bool phaseShift = (effectsUsed_ & EffectPhaseShift) != 0;
  const bool equalizer = (effectsUsed_ & EffectEqualizer) != 0;
  if (phaseShift && equalizer)
    ProcessPhaseShiftAndEqualizer(block);
  else if (phaseShift)
    phaseShifter_.Process(block);
  else if (equalizer)
    equalizer_.Process(block);
}

namespace {

// Frames the phase shifter runs ahead of the bands in stereo.
constexpr std::size_t kShifterLead = 4;

// The phase shifter leaves the processor mostly idle while each sample waits on the one before;
// the bands, fed each shifted sample (in stereo, each shifted frame) as it comes, fill that time.
// Every sample still goes through the phase shifter and then through band after band, exactly as
// if the two ran over the block one after the other.
void PhaseShiftIntoBands(PhaseShifter& shifter, Equalizer& bands, const ChainBlock& block) {
  const std::size_t channels = shifter.Channels();
  if (channels == 2) {
    const StereoParts parts(block);
    for (auto& s : parts.head)
      s = bands.Sample(1, shifter.Sample(1, s));
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      // A local of the loop's own version, so that its state stays in registers.
      StereoPhaseShiftKernel kernel = shifter.StereoKernel();
      const std::int16_t* const frames = parts.frames.data();
      const std::size_t count = parts.frames.size();
      std::size_t ahead = 0; // samples through the phase shifter
      // The shifter runs kShifterLead frames ahead of the bands: the bands' work on a frame is
      // then ready to go when the processor takes it in, instead of filling its queues while it
      // waits for the end of the shifter's long chain. The frames in between wait in registers.
      dsp::Doubles2 waiting[kShifterLead] = {};
      for (std::size_t k = 0; k < kShifterLead && ahead < count; ++k, ahead += 2)
        waiting[k] = kernel.Next(frames + ahead);
      auto shifted = [&](const std::int16_t*) CORBELLE_DSP_INLINE {
        const dsp::Doubles2 next = waiting[0];
        for (std::size_t k = 0; k + 1 < kShifterLead; ++k)
          waiting[k] = waiting[k + 1];
        if (ahead < count) {
          waiting[kShifterLead - 1] = kernel.Next(frames + ahead);
          ahead += 2;
        }
        return next;
      };
      bands.ProcessFramesFrom(StridedBlock(parts.frames, 0, 2), shifted);
      shifter.Keep(kernel);
    });
    for (auto& s : parts.tail)
      s = bands.Sample(0, shifter.Sample(0, s));
  } else {
    dsp::RunVersioned([&]() CORBELLE_DSP_INLINE {
      PhaseShiftKernel kernel = shifter.Kernel(0);
      auto shifted = [&kernel](std::int16_t s) CORBELLE_DSP_INLINE { return kernel.Next(s); };
      bands.ProcessFrom(StridedBlock(block.samples), 0, shifted);
      shifter.Keep(0, kernel);
    });
  }
  shifter.RestartIfNotFinite();
}

} // namespace

void clsDSP::ProcessPhaseShiftAndEqualizer(const ChainBlock& block) {
  PhaseShiftIntoBands(phaseShifter_, equalizer_, block);
}

} // namespace corbelle
