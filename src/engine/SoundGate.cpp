#include "engine/SoundGate.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

std::int32_t Peak(std::span<const std::int16_t> block) {
  std::int32_t peak = 0;
  for (const std::int16_t sample : block)
    peak = std::max(peak, std::abs(std::int32_t{sample}));
  return peak;
}

float Peak(std::span<const float> block) {
  float peak = 0.0f;
  for (const float sample : block)
    peak = std::max(peak, std::abs(sample));
  return peak;
}

} // namespace

void SoundGate::Arm(double thresholdDb, std::int64_t holdFrames) {
  // Compared as a sample value, so no logarithm runs per block. A threshold above full scale can
  // never be reached; one at or below the smallest step is any sound at all.
  const double peak = std::ceil(32768.0 * std::pow(10.0, thresholdDb / 20.0));
  thresholdPeak_ = static_cast<std::int32_t>(std::clamp(peak, 1.0, 32769.0));
  // A float take passes full scale: a threshold above it is reached by what does.
  thresholdLevel_ = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
  holdFrames_ = std::max<std::int64_t>(holdFrames, 0);
  quietFrames_ = 0;
  open_ = false;
}

SoundGate::Step SoundGate::Next(std::span<const std::int16_t> block, std::int32_t channels) {
  return After(Peak(block) >= thresholdPeak_, block.size(), channels);
}

SoundGate::Step SoundGate::Next(std::span<const float> block, std::int32_t channels) {
  return After(Peak(block) >= thresholdLevel_, block.size(), channels);
}

SoundGate::Step SoundGate::After(bool loud, std::size_t samples, std::int32_t channels) {
  if (loud) {
    quietFrames_ = 0;
    const bool resumed = !open_;
    open_ = true;
    return resumed ? Step::Resume : Step::Write;
  }
  if (!open_) return Step::Skip;
  quietFrames_ += static_cast<std::int64_t>(samples) / std::max(channels, 1);
  if (quietFrames_ <= holdFrames_) return Step::Write;
  open_ = false;
  return Step::Pause;
}

} // namespace corbelle
