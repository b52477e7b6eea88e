#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// A feedback echo: each output sample, limited to the sample range, goes back into a delay line
// scaled by the factor and is added to the sample that comes one delay later, so the echo repeats
// and decays by the factor each time. The delay is round(samplerate x length / 1000) frames, at
// least one, and each channel echoes on itself: the line holds that many frames, interleaved as
// the block is, so a run of samples meets its own channel's past one delay earlier. Init replaces
// the line by a silent one, so the echo still sounding is dropped.
class Echo {
public:
  struct Settings {
    std::int32_t lengthMs = 100;
    float amp = 0.4f;
  };

  void Init(const ChainFormat& format, const Settings& settings);
  void Process(const ChainBlock& block);
  void Reset();

private:
  std::vector<std::int16_t> delay_;
  std::size_t position_ = 0; // in samples; the channel of a place is its position modulo channels
  std::size_t channels_ = 1;
  double factor_ = 0; // the float factor in force
};

} // namespace corbelle
