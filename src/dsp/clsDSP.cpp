#include "dsp/clsDSP.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/SampleRate.h"
#include "dsp/BiquadCascade.h"
#include "dsp/SampleRounding.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

constexpr int kErrorNumber = 32000;
constexpr double kPi = 3.1415927f;
constexpr std::int32_t kMaxBands = 10;
constexpr std::int32_t kDefaultBands = 7;
constexpr float kMaxEchoAmp = 0.9f;
constexpr double kLowestBandHz = 80;

} // namespace

clsDSP::clsDSP() : bandGains_(kDefaultBands, 0.0f), bandFilters_(kDefaultBands) { InitEcho(); }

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
  return RoundToInt32(bandFilters_[CheckedBand(Index)].Frequency());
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
  bandFilters_.assign(n, IIRFilter{});
  InitEqualizer();
}

void clsDSP::ReinitEffects() {
  if (!Ready()) return;
  InitEcho();
  InitPhaseShift();
  InitEqualizer();
}

void clsDSP::InitEcho() {
  if (samplerate_ == 0) return;
  // A delay line needs at least one value: a length that rounds to none (0 ms, negative) echoes
  // the previous sample instead of indexing an empty line.
  const auto n = std::max<std::int64_t>(1, RoundHalfEven(samplerate_ / 1000.0 * echoLength_));
  std::vector<std::int16_t>(static_cast<std::size_t>(n), 0).swap(delay_);
  echoFactor_ = echoAmp_;
  position_ = 0;
}

void clsDSP::InitPhaseShift() {
  if (samplerate_ == 0) return;
  // Below 0 Hz the all-pass coefficient passes 1 and the stages grow without bound; 0 Hz (and a
  // frequency that is not a number) holds the sweep still at its bottom instead.
  const double f = phaseFrequency_ > 0 ? phaseFrequency_ : 0.0;
  const double sr = samplerate_;
  const double p = std::pow(2.0, static_cast<double>(sweepRange_));
  wmin_ = static_cast<float>(f * kPi / sr);
  wmax_ = static_cast<float>(f * kPi * p / sr);
  sweepFactor_ = static_cast<float>(std::pow(p, 2 * static_cast<double>(sweepRate_) / sr));
  phase_.step = sweepFactor_;
  phase_.w = wmin_;
}

void clsDSP::InitEqualizer() {
  if (samplerate_ == 0) return;
  const double sr = samplerate_;
  const double top = static_cast<double>(RoundHalfEven(sr / 3));
  const float bw = static_cast<float>(std::log(top / kLowestBandHz) / 4);
  const std::size_t n = bandFilters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // One band has no spread to share out: it sits at the bottom, 80 Hz.
    const double exponent = n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
    const float f = static_cast<float>(kLowestBandHz * std::pow(top / kLowestBandHz, exponent));
    IIRFilter& band = bandFilters_[i];
    band.CreateBiquadIIR(IIRFilter::PeakingEQ, bandGains_[i], f, static_cast<float>(sr), bw);
    // At very low rates a band can lie beyond half the rate or get no width, and absurd gains
    // give coefficients that are not finite: such a band would only blow up, so it passes the
    // block unchanged.
    band.SetEnabled(f > 0 && f < sr / 2 && band.IsStable());
  }
}

std::int16_t clsDSP::ClipSample(double value) { return dsp::ClipToInt16(value); }

void clsDSP::ProcessSamples(std::span<std::int16_t> intSamples) {
  if (!Ready()) return;
  if (effectsUsed_ & EffectAmplify) ProcessAmplify(intSamples, static_cast<float>(amplifyDb_));
  if (effectsUsed_ & EffectEcho) ProcessEcho(intSamples);
  const bool phaseShift = (effectsUsed_ & EffectPhaseShift) != 0;
  const bool equalizer = (effectsUsed_ & EffectEqualizer) != 0;
  if (phaseShift && equalizer)
    ProcessPhaseShiftAndEqualizer(intSamples);
  else if (phaseShift)
    ProcessPhaseShift(intSamples);
  else if (equalizer)
    ProcessEqualizer(intSamples);
}

namespace {

// clip(v) for a v that is a number: limits and rounding without branches, so that a loop of them
// runs several samples at a time.
inline std::int16_t ClipNumber(double v) {
  return static_cast<std::int16_t>(dsp::RoundTiesToEven(std::min(std::max(v, -32768.0), 32767.0)));
}

dsp::Ints4 Load4(const std::int16_t* s) { return dsp::Ints4{s[0], s[1], s[2], s[3]}; }

void Store4(const dsp::Ints4& v, std::int16_t* s) {
  for (int k = 0; k < 4; ++k)
    s[k] = static_cast<std::int16_t>(v[k]);
}

// The amplifier for a finite gain, four samples at a time.
__attribute__((target_clones("avx2", "default"))) void AmplifyBy(std::span<std::int16_t> block,
                                                                 double g) {
  std::size_t i = 0;
  for (; i + 4 <= block.size(); i += 4) {
    dsp::Doubles4 product;
    dsp::RoundToFloats(__builtin_convertvector(Load4(&block[i]), dsp::Doubles4) * g, product);
    dsp::Ints4 out;
    dsp::ClipNumbers(product, out);
    Store4(out, &block[i]);
  }
  for (; i < block.size(); ++i)
    block[i] = ClipNumber(static_cast<float>(block[i] * g));
}

// A run of the echo for a finite factor, four samples at a time: a run is never longer than the
// delay line, so no sample of it reads what another wrote.
__attribute__((target_clones("avx2", "default"))) void
EchoRun(std::int16_t* out, std::int16_t* delayed, std::size_t run, double factor) {
  std::size_t k = 0;
  for (; k + 4 <= run; k += 4) {
    dsp::Ints4 sum;
    dsp::ClipNumbers(__builtin_convertvector(Load4(out + k) + Load4(delayed + k), dsp::Doubles4),
                     sum);
    Store4(sum, out + k);
    dsp::Ints4 echo;
    dsp::ClipNumbers(__builtin_convertvector(sum, dsp::Doubles4) * factor, echo);
    Store4(echo, delayed + k);
  }
  for (; k < run; ++k) {
    const std::int16_t s = ClipNumber(std::int32_t{out[k]} + delayed[k]);
    out[k] = s;
    delayed[k] = ClipNumber(s * factor);
  }
}

} // namespace

void clsDSP::ProcessAmplify(std::span<std::int16_t> block, float gain) {
  const double g = static_cast<float>(std::pow(10.0, static_cast<double>(gain) / 20));
  if (!std::isfinite(g)) { // a silent sample times an infinite gain is not a number
    for (auto& s : block)
      s = ClipSample(static_cast<float>(s * g));
    return;
  }
  AmplifyBy(block, g);
}

void clsDSP::ProcessEcho(std::span<std::int16_t> block) {
  const std::size_t n = delay_.size();
  if (n == 0) return; // only when the line could not be allocated
  const double factor = echoFactor_;
  const bool finite = std::isfinite(factor); // else a silent sample's echo is not a number
  // A run of at most n samples reads only what earlier runs wrote, so its samples do not wait
  // for each other.
  std::size_t at = position_;
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t run = std::min(block.size() - i, n - at);
    std::int16_t* out = block.data() + i;
    std::int16_t* delayed = delay_.data() + at;
    if (finite)
      EchoRun(out, delayed, run, factor);
    else
      for (std::size_t k = 0; k < run; ++k) {
        out[k] = ClipNumber(std::int32_t{out[k]} + delayed[k]);
        delayed[k] = ClipSample(out[k] * factor);
      }
    i += run;
    at = at + run == n ? 0 : at + run;
  }
  position_ = at;
}

PhaseShiftKernel clsDSP::PhaseShifter() const {
  return PhaseShiftKernel(phase_,
                          {phaseFeedback_, phaseWet_, phaseDry_, wmin_, wmax_, sweepFactor_});
}

void clsDSP::ProcessPhaseShift(std::span<std::int16_t> block) {
  PhaseShiftKernel shifter = PhaseShifter();
  for (auto& s : block)
    s = shifter.Next(s);
  phase_ = shifter.Finish();
  ResetPhaseShiftIfNotFinite();
}

void clsDSP::ProcessPhaseShiftAndEqualizer(std::span<std::int16_t> block) {
  // The phase shifter leaves the processor mostly idle while each sample waits on the one
  // before; the bands, fed each shifted sample as it comes, fill that time. Every sample still
  // goes through the phase shifter and then through band after band, exactly as if the two ran
  // over the block one after the other.
  static_assert(kMaxBands <= static_cast<std::int32_t>(BiquadCascade::kMaxFilters));
  PhaseShiftKernel shifter = PhaseShifter();
  BiquadCascade(bandFilters_).Run(block, shifter);
  phase_ = shifter.Finish();
  ResetPhaseShiftIfNotFinite();
}

void clsDSP::ResetPhaseShiftIfNotFinite() {
  // Feedback beyond +-1 or a sweep pushed past the float range drives the stages to infinity and
  // then to NaN, where they would stay for good, as nothing else resets them. Starting again from
  // rest keeps the damage to the block that overflowed.
  bool finite = std::isfinite(phase_.w) && std::isfinite(phase_.step);
  for (std::size_t k = 0; k < 4; ++k)
    finite = finite && std::isfinite(phase_.x[k]) && std::isfinite(phase_.y[k]);
  if (finite) return;
  phase_ = PhaseShiftKernel::State{};
  phase_.w = wmin_;
  phase_.step = sweepFactor_;
}

void clsDSP::ProcessEqualizer(std::span<std::int16_t> block) {
  IIRFilter::ProcessCascade_16bit(bandFilters_, block);
}

} // namespace corbelle
