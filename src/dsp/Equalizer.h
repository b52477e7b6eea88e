#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/BiquadState.h"
#include "dsp/ChainEffect.h"
#include "dsp/IIRFilter.h"
#include "dsp/StridedBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// A row of peaking bands spread geometrically from 80 Hz to a third of the rate, each bandwidth
// ln(top / 80) / 4 octaves, run one after another over the block, each keeping its output as a
// sample (limited to the range of a 16-bit sample, or tamed: see SampleArithmetic.h). Each channel
// has its own memory in every band; the channels share the designs. Init designs every band, which
// clears their memory. Change designs them anew and keeps their memory, and over the next block
// each band's coefficients move in a straight line from the old design to the new one, so that a
// new gain does not step the sound: stable designs have only stable designs between them. A band
// that cannot be designed as a stable filter at the rate (beyond half the rate below 240 Hz, absurd
// gains) passes the block unchanged, and moves from or to passing it as from or to the identity;
// one that starts to act again starts from rest. A single band sits at 80 Hz.
class Equalizer {
public:
  static constexpr std::size_t kMaxBands = BiquadCascade::kMaxFilters;

  struct Settings {
    std::span<const float> gainsDb; // one per band
  };

  // Replaces the bands by count undesigned ones (count from 1 to kMaxBands).
  void SetBandCount(std::size_t count);
  std::size_t BandCount() const { return bands_.size(); }
  // The designed centre of a band in Hz; 0 until designed.
  float BandFrequency(std::size_t band) const { return bands_[band].Frequency(); }

  void Init(const ChainFormat& format, const Settings& settings);
  void Change(const ChainFormat& format, const Settings& settings);
  template <class Sample> void Process(const ChainBlockOf<Sample>& block);
  void Reset();

  // True from a change until the block that moves to it.
  bool Changing() const { return changing_; }

  std::size_t Channels() const { return channels_; }

private:
  // The one loop besides Process that runs the bands, fed by the phase shifter.
  friend class PhaseShiftEqualizerPass;

  // The frames of two neighbouring channels (first and first + 1, see ChannelPairs) through the
  // bands, both at once, each frame first taken through source (see BiquadCascadeOf::RunWith);
  // then one channel's samples through the bands,
  // each sample first taken through source (see BiquadCascade::RunWith).
  template <class Sample, class Source>
  CORBELLE_DSP_INLINE void ProcessFramesFrom(StridedBlockOf<Sample> frames, std::size_t first,
                                             Source& source) {
    BiquadCascadeOf<2, Sample> cascade;
    for (std::size_t i = 0; i < bands_.size(); ++i)
      if (bands_[i].Enabled())
        cascade.Add(bands_[i].Coefficients(),
                    std::span<BiquadState, 2>(states_[i].data() + first, 2));
    cascade.RunWith(frames, source);
  }

  // One sample of a channel through every band.
  template <class Sample> Sample Next(std::size_t channel, Sample s) {
    for (std::size_t i = 0; i < bands_.size(); ++i)
      if (bands_[i].Enabled()) s = states_[i][channel].Next(bands_[i].Coefficients(), s);
    return s;
  }

  template <class Sample, class Source>
  CORBELLE_DSP_INLINE void ProcessFrom(StridedBlockOf<Sample> samples, std::size_t channel,
                                       Source& source) {
    BiquadCascadeOf<1, Sample> cascade;
    for (std::size_t i = 0; i < bands_.size(); ++i)
      if (bands_[i].Enabled()) cascade.Add(bands_[i].Coefficients(), states_[i][channel]);
    cascade.RunWith(samples, source);
  }

  template <class Sample> void ProcessBands(const ChainBlockOf<Sample>& block);
  // A float block far past full scale can drive a band's memory beyond the float range, where
  // the recursion would keep it: the block that does so is the last it spoils, as the band
  // starts again from rest. (A 16-bit block stays within the bands' reach.)
  void RestartIfNotFinite();
  void Design(const ChainFormat& format, const Settings& settings);
  template <class Sample> void ProcessChange(const ChainBlockOf<Sample>& block);

  // Each band's design lives in an IIRFilter; the memory the chain runs on lives beside it.
  std::vector<IIRFilter> bands_;
  // The designs the last block ran on, while a change is on its way; a band that passed the
  // block unchanged has the identity.
  std::vector<BiquadCoefficients> from_;
  std::vector<bool> fromEnabled_;
  bool changing_ = false;
  bool designed_ = false;
  static constexpr std::size_t kMaxChannels = ChainFormat::kMaxChannels;

  std::vector<std::array<BiquadState, kMaxChannels>> states_; // per band, per channel
  std::size_t channels_ = 1;
};

} // namespace corbelle
