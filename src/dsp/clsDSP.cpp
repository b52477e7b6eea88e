/*
 * Holds the chain's settings and passes each block through the effects in place. A setter stores
 * its value and hands the effect a complete settings struct through Change, while a new rate or
 * channel count goes through Init by way of ReinitEffects. ProcessBlock compares the effects the
 * last block ran with those wanted now, and Run turns a difference into a fade. running_, ranWith_
 * and nextChannel_ carry the stream's state from one block to the next.
 */
#include "dsp/clsDSP.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/SampleRate.h"
#include "dsp/PhaseShiftEqualizerPass.h"

#include <algorithm>
#include <type_traits>

namespace corbelle {

namespace {

constexpr int kErrorNumber = 32000;
constexpr auto kMaxBands = static_cast<std::int32_t>(Equalizer::kMaxBands);
constexpr std::int32_t kDefaultBands = 7;
constexpr float kMaxEchoAmp = 0.9f;

} // namespace

// Rate and channel count are still 0 here, so ProcessBlock returns at once; whichever of
// Setsamplerate and SetChannels completes the pair initializes all four effects through
// ReinitEffects.
clsDSP::clsDSP() : bandGains_(kDefaultBands, 0.0f) {
  amplifier_.Init(Format(), {static_cast<float>(amplifyDb_)});
  InitEcho();
  equalizer_.SetBandCount(kDefaultBands);
}

void clsDSP::Setsamplerate(std::int32_t hz) {
  // Checked before anything is stored, so a rejected rate leaves the old one and the effects'
  // state in place.
  if (hz < 1 || hz > kMaxSampleRate) throw RaisedError(kErrorNumber, "invalid samplerate");
  samplerate_ = hz;
  ReinitEffects();
}

void clsDSP::SetChannels(std::int16_t channels) {
  if (channels < 1 || channels > ChainFormat::kMaxChannels)
    throw RaisedError(kErrorNumber, "invalid channels");
  channels_ = channels;
  ReinitEffects();
}

void clsDSP::SetEffectsUsed(std::int32_t flags) {
  effectsUsed_ = flags;
  // The block the switch fades in keeps the block as it came; its buffer is made here.
  if (running_) fade_.Reserve(largestBlock_);
}

void clsDSP::SetAmplifyDB(std::int32_t db) {
  amplifyDb_ = db;
  amplifier_.Change(Format(), {static_cast<float>(db)});
}

void clsDSP::SetEchoLength(std::int32_t ms) {
  echoLength_ = ms;
  echo_.Change(Format(), EchoSettings());
}

void clsDSP::SetEchoAmp(float factor) {
  // Only the upper side is limited: 1.5 is stored, and read back by EchoAmp, as 0.9, while a
  // negative factor is kept as given.
  echoAmp_ = factor > kMaxEchoAmp ? kMaxEchoAmp : factor;
  echo_.Change(Format(), EchoSettings());
}

void clsDSP::SetPhaseShiftWet(float v) {
  phaseWet_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

void clsDSP::SetPhaseShiftDry(float v) {
  phaseDry_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

void clsDSP::SetPhaseShiftFeedback(float v) {
  phaseFeedback_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

void clsDSP::SetPhaseShiftSweepRate(float v) {
  sweepRate_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

void clsDSP::SetPhaseShiftSweepRange(float v) {
  sweepRange_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

void clsDSP::SetPhaseShiftFrequency(float v) {
  phaseFrequency_ = v;
  phaseShifter_.Change(Format(), PhaseShiftSettings());
}

std::size_t clsDSP::CheckedBand(std::int32_t Index) const {
  // The negative test has to come before the cast, which would turn -1 into a huge index.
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
  equalizer_.Change(Format(), EqualizerSettings());
}

void clsDSP::SetEqualizerBands(std::int32_t lngBands) {
  if (lngBands < 1 || lngBands > kMaxBands) throw RaisedError(kErrorNumber, "Out Of Bounds!");
  const auto n = static_cast<std::size_t>(lngBands);
  // Every gain returns to 0 dB, even when the count stays the same. The gains are resized together
  // with the equalizer's band count, before InitEqualizer passes them on.
  bandGains_.assign(n, 0.0f);
  equalizer_.SetBandCount(n);
  InitEqualizer();
}

void clsDSP::ReinitEffects() {
  if (!Ready()) return;
  nextChannel_ = 0;
  // With running_ false the next block counts as the first, so the effects switched on by then run
  // at once instead of fading in.
  running_ = false;
  amplifier_.Init(Format(), {static_cast<float>(amplifyDb_)});
  InitEcho();
  InitPhaseShift();
  InitEqualizer();
}

PhaseShifter::Settings clsDSP::PhaseShiftSettings() const {
  return {phaseWet_, phaseDry_, phaseFeedback_, sweepRate_, sweepRange_, phaseFrequency_};
}

void clsDSP::InitEcho() { echo_.Init(Format(), EchoSettings()); }

void clsDSP::InitPhaseShift() { phaseShifter_.Init(Format(), PhaseShiftSettings()); }

void clsDSP::InitEqualizer() { equalizer_.Init(Format(), EqualizerSettings()); }

void clsDSP::ProcessSamples(std::span<std::int16_t> intSamples) { ProcessBlock(intSamples); }

void clsDSP::ProcessSamples(std::span<float> samples) { ProcessBlock(samples); }

void clsDSP::ResetEffects() {
  nextChannel_ = 0;
  echo_.Reset();
  phaseShifter_.Reset();
  equalizer_.Reset();
}

template <class Sample> void clsDSP::ProcessBlock(std::span<Sample> samples) {
  if (!Ready()) return;
  constexpr bool isFloat = std::is_same_v<Sample, float>;
  // The memory of the other type's blocks is at the other scale.
  if (running_ && ranFloat_ != isFloat) ResetEffects();
  ranFloat_ = isFloat;
  // The block takes the channel its first sample belongs to before nextChannel_ moves on. In
  // stereo, 5 samples starting at channel 0 make the next block start at channel 1.
  const ChainBlockOf<Sample> block{samples, nextChannel_};
  nextChannel_ = static_cast<std::int16_t>((nextChannel_ + samples.size()) %
                                           static_cast<std::size_t>(channels_));
  // The first block compares the flags with themselves, so nothing fades. ranWith_ is overwritten
  // only after it has been read.
  const std::int32_t was = running_ ? ranWith_ : effectsUsed_;
  running_ = true;
  ranWith_ = effectsUsed_;
  largestBlock_ = std::max(largestBlock_, samples.size());
  Run(amplifier_, EffectAmplify, was, block);
  Run(echo_, EffectEcho, was, block);
  // With nothing between them, the phase shift and the bands share one loop, for speed; the
  // block after a change or a switch of either runs them one after the other, which gives the
  // same.
  constexpr std::int32_t both = EffectPhaseShift | EffectEqualizer;
  // Both bits must be set in the last block's flags and in the present ones, since a fade needs
  // the effect run on its own. With was = 10 and effectsUsed_ = 10 the result is 10 and the loop
  // is shared; with effectsUsed_ = 2 it is 2, and the equalizer fades out through Run.
  if ((was & effectsUsed_ & both) == both && !phaseShifter_.Changing() && !equalizer_.Changing()) {
    PhaseShiftEqualizerPass(phaseShifter_, equalizer_).Process(block);
    return;
  }
  Run(phaseShifter_, EffectPhaseShift, was, block);
  Run(equalizer_, EffectEqualizer, was, block);
}

template <class Effect, class Sample>
void clsDSP::Run(Effect& effect, std::int32_t bit, std::int32_t was,
                 const ChainBlockOf<Sample>& block) {
  const bool on = (effectsUsed_ & bit) != 0;
  // If was is 1 and effectsUsed_ is 5, the echo's bit agrees and it processes plainly, while the
  // amplifier's bit 4 differs and it fades in. An effect off both times leaves the block
  // untouched; one just switched off is processed this once more, for its fade.
  if (on == ((was & bit) != 0)) {
    if (on) effect.Process(block);
    return;
  }
  if (on) effect.Reset(); // what it held from before it was switched off is not replayed
  fade_.Run(block, static_cast<std::size_t>(channels_), on,
            [&effect](const ChainBlockOf<Sample>& b) { effect.Process(b); });
}

} // namespace corbelle
