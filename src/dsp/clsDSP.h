#pragma once

#include "dsp/Amplifier.h"
#include "dsp/ChainEffect.h"
#include "dsp/Echo.h"
#include "dsp/Equalizer.h"
#include "dsp/PhaseShifter.h"
#include "dsp/SwitchFade.h"

#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// The live effect chain: amplifier, echo, phase shift and a peaking equalizer, always in that
// order, each switched on by one bit of EffectsUsed. A block is processed in place, 16-bit
// samples, or a wide take's float samples at full scale +-1.0 through the same formulas with
// nothing limited or rounded to whole numbers (SampleArithmetic.h). With 2 to 8 channels each
// channel goes through every effect on its own, with its own state (delay line, all-pass stages,
// band filters), and delays, sweep speed and band frequencies are in frames of samplerate, so a
// channel sounds as the same signal would in mono. Channels take the samples in turn across
// blocks; setting samplerate or Channels starts again at the first channel, and so does a block
// of the other sample type than the last one's, which also starts every effect from silence.
//
// Naming: every property P is a getter P() and, where writable, a setter SetP(value), keeping
// the property names the settings window and the main window know (samplerate/Setsamplerate,
// Channels/SetChannels, EffectsUsed/SetEffectsUsed, ...).
//
// Errors: samplerate outside 1..96000, Channels outside 1..8, EqualizerBands outside 1..10 and a
// band index outside 0..EqualizerBands-1 throw RaisedError number 32000 ("invalid samplerate",
// "invalid channels", "Out Of Bounds!") and change nothing.
//
// Values that would make the chain blow up are tamed: the delay line holds at least one value, a
// negative phase-shift frequency acts as 0, a single band sits at 80 Hz, a band that cannot be
// designed as a stable filter at the rate (below 240 Hz, absurd gains) passes the block
// unchanged, and a phase shifter driven out of the finite range starts again from rest.
//
// Setting samplerate or Channels, as the start of a recording does, starts every effect over:
// the echo's line is cleared, the sweep restarts, the bands' memory is cleared (InitEcho,
// InitPhaseShift, InitEqualizer). Every other setter can come while the sound goes on, as the
// settings window's do, and never steps the sound: the effect keeps its memory and moves to the
// new value over the next block (the amplifier's gain, the echo's factor and the band
// coefficients in a straight line, the echo's length and the phase shifter by a fade); see
// ChainEffect. Nor does switching an effect on or off (SetEffectsUsed) once a block of the
// recording has gone through: over the next block the output fades between the chain without
// the effect and with it (SwitchFade), and an effect switched on starts from silence, its line
// and memory cleared; before the first block the effects switched on are simply the ones that
// run. ProcessSamples allocates nothing and computes no coefficients, and takes a plainer,
// slower way only in the block after a change.
class clsDSP {
public:
  static constexpr std::int32_t EffectEcho = 1;
  static constexpr std::int32_t EffectPhaseShift = 2;
  static constexpr std::int32_t EffectAmplify = 4;
  static constexpr std::int32_t EffectEqualizer = 8;

  clsDSP();

  std::int32_t samplerate() const { return samplerate_; }
  void Setsamplerate(std::int32_t hz);

  std::int16_t Channels() const { return channels_; }
  void SetChannels(std::int16_t channels);

  std::int32_t EffectsUsed() const { return effectsUsed_; }
  void SetEffectsUsed(std::int32_t flags);

  std::int32_t EchoLength() const { return echoLength_; }
  void SetEchoLength(std::int32_t ms);

  float EchoAmp() const { return echoAmp_; }
  void SetEchoAmp(float factor);

  std::int32_t AmplifyDB() const { return amplifyDb_; }
  void SetAmplifyDB(std::int32_t db);

  float PhaseShiftWet() const { return phaseWet_; }
  void SetPhaseShiftWet(float v);
  float PhaseShiftDry() const { return phaseDry_; }
  void SetPhaseShiftDry(float v);
  float PhaseShiftFeedback() const { return phaseFeedback_; }
  void SetPhaseShiftFeedback(float v);
  float PhaseShiftSweepRate() const { return sweepRate_; }
  void SetPhaseShiftSweepRate(float v);
  float PhaseShiftSweepRange() const { return sweepRange_; }
  void SetPhaseShiftSweepRange(float v);
  float PhaseShiftFrequency() const { return phaseFrequency_; }
  void SetPhaseShiftFrequency(float v);

  // round(centre frequency) of band Index in Hz; 0 until the bands have been designed.
  std::int32_t EqualizerBandFrequency(std::int32_t Index) const;
  float EqualizerBandGainDB(std::int32_t Index) const;
  void SetEqualizerBandGainDB(std::int32_t Index, float gain_db);

  std::int32_t EqualizerBands() const { return static_cast<std::int32_t>(bandGains_.size()); }
  void SetEqualizerBands(std::int32_t lngBands);

  // Runs the switched-on effects over the block in place; nothing happens until samplerate and
  // Channels are both set.
  void ProcessSamples(std::span<std::int16_t> intSamples);
  // The same for a wide take's block, at full scale +-1.0: nothing is clipped or rounded, so a
  // float take keeps what goes past full scale.
  void ProcessSamples(std::span<float> samples);

private:
  template <class Sample> void ProcessBlock(std::span<Sample> samples);
  // Runs one effect over the block: as it is, or fading in or out where its bit differs between
  // the effects the last block ran (was) and those switched on now.
  template <class Effect, class Sample>
  void Run(Effect& effect, std::int32_t bit, std::int32_t was, const ChainBlockOf<Sample>& block);
  void ResetEffects();
  void ReinitEffects();
  void InitPhaseShift();
  void InitEcho();
  void InitEqualizer();

  Echo::Settings EchoSettings() const { return {echoLength_, echoAmp_}; }
  PhaseShifter::Settings PhaseShiftSettings() const;
  Equalizer::Settings EqualizerSettings() const { return {bandGains_}; }

  ChainFormat Format() const { return {samplerate_, channels_}; }
  bool Ready() const { return samplerate_ != 0 && channels_ != 0; }
  std::size_t CheckedBand(std::int32_t Index) const;

  std::int32_t samplerate_ = 0;
  std::int16_t channels_ = 0;
  std::int16_t nextChannel_ = 0; // the channel of the next block's first sample
  std::int32_t effectsUsed_ = 0;
  std::int32_t ranWith_ = 0;     // the effects the last block ran
  bool running_ = false;         // a block has gone through since the start of the recording
  bool ranFloat_ = false;        // that block's samples were floats
  std::size_t largestBlock_ = 0; // of the recording, in samples
  std::int32_t echoLength_ = 100;
  float echoAmp_ = 0.4f;
  std::int32_t amplifyDb_ = 3;
  float phaseWet_ = 1.0f;
  float phaseDry_ = 1.0f;
  float phaseFeedback_ = 0.5f;
  float sweepRate_ = 1.0f;
  float sweepRange_ = 4.0f;
  float phaseFrequency_ = 100.0f;
  std::vector<float> bandGains_;

  Amplifier amplifier_;
  Echo echo_;
  PhaseShifter phaseShifter_;
  Equalizer equalizer_;
  SwitchFade fade_;
  static_assert(ChainEffect<Amplifier> && ChainEffect<Echo> && ChainEffect<PhaseShifter> &&
                ChainEffect<Equalizer>);
};

} // namespace corbelle
