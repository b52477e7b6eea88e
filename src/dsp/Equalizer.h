#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/BiquadState.h"
#include "dsp/ChainEffect.h"
#include "dsp/IIRFilter.h"
#include "dsp/StridedBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// A row of peaking bands spread geometrically from 80 Hz to a third of the rate, each bandwidth
// ln(top / 80) / 4 octaves, run one after another over the block, each limiting its output to
// the sample range. Init designs every band, which clears their memory. A band that cannot be
// designed as a stable filter at the rate (beyond half the rate below 240 Hz, absurd gains)
// passes the block unchanged; a single band sits at 80 Hz.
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
  void Process(std::span<std::int16_t> block);
  void Reset();

  // Process, with each sample first taken through source (see BiquadCascade::RunWith).
  template <class Source> void ProcessFrom(std::span<std::int16_t> block, Source& source) {
    BiquadCascade cascade;
    for (std::size_t i = 0; i < bands_.size(); ++i)
      if (bands_[i].Enabled()) cascade.Add(bands_[i].Coefficients(), states_[i]);
    cascade.RunWith(StridedBlock(block), source);
  }

private:
  // Each band's design lives in an IIRFilter; the memory the chain runs on lives beside it.
  std::vector<IIRFilter> bands_;
  std::vector<BiquadState> states_;
};

} // namespace corbelle
