#pragma once

#include "options/OptionRange.h"

namespace corbelle::options {

// The one table of what the effect and format options take. The parser refuses a value outside
// its range and --help writes the same ranges. They follow the settings window's sliders where a
// recording is concerned (echo factor, phase shift, equalizer); the echo may be ten times the
// window's longest, a length whose delay line still fits in a few megabytes at 96000 Hz stereo,
// and the amplifier goes as far as a quiet source can need.
struct EffectRanges {
  static constexpr OptionRange kAmplifyDb{-60, 60, "dB", true};
  static constexpr OptionRange kEchoMs{1, 10000, "ms", true};
  static constexpr OptionRange kEchoFactor{0, 0.9, "", false};
  static constexpr OptionRange kPhaseDry{-1, 1, "", false};
  static constexpr OptionRange kPhaseWet{-1, 1, "", false};
  static constexpr OptionRange kPhaseFeedback{-0.9, 0.9, "", false};
  static constexpr OptionRange kSweepRate{0.1, 1.5, "sweeps/s", false};
  static constexpr OptionRange kSweepRange{3, 6, "octaves", false};
  static constexpr OptionRange kPhaseFrequency{0, 150, "Hz", false};
  static constexpr OptionRange kBandGainDb{-12, 12, "dB", false};
  static constexpr OptionRange kRateHz{1, 96000, "Hz", true};
};

} // namespace corbelle::options
