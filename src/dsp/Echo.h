#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// A feedback echo: each output sample, kept as a sample (Kept: limited to the range of a 16-bit
// sample), goes back into a delay line scaled by the factor and is added to the sample that comes
// one delay later, so the echo repeats and decays by the factor each time. The line holds floats,
// which hold a 16-bit block's values exactly. The delay is round(samplerate x length / 1000)
// frames, at least one, and each channel echoes on itself: the line holds frames interleaved as the
// block is, so a run of samples meets its own channel's past one delay earlier.
//
// The line holds at least a second (the settings window's longest echo), or the delay where that
// is longer, so that a new length finds the past it needs. Init replaces the line by a silent one:
// the echo still sounding is dropped. Change keeps the line: a new factor scales what goes into it
// from the next block on, moving there over that block; a new length moves the place it is read
// from, and over the next block the echo fades from the old place to the new one, which hides
// the seam between two different pasts.
class Echo {
public:
  struct Settings {
    std::int32_t lengthMs = 100;
    float amp = 0.4f;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Change(const ChainFormat& format, const Settings& settings);
  template <class Sample> void Process(const ChainBlockOf<Sample>& block);
  void Reset();

private:
  // The delay of a setting, in samples of the line.
  std::size_t DelayOf(const ChainFormat& format, const Settings& settings) const;
  // A longer line holding the past of the present one.
  void Grow(std::size_t size);
  template <class Sample> void ProcessSteady(std::span<Sample> block);
  template <class Sample> void ProcessChange(const ChainBlockOf<Sample>& block);

  std::vector<float> line_;
  std::size_t position_ = 0; // written next, in samples; its channel is position modulo channels
  std::size_t channels_ = 1;
  std::size_t delay_ = 0;     // in samples, a whole number of frames
  std::size_t nextDelay_ = 0; // the one set last, in force from the next block on
  double factor_ = 0;         // the float factor in force
  double nextFactor_ = 0;
};

} // namespace corbelle
