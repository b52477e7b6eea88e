#pragma once

#include <cstdint>
#include <span>

namespace corbelle {

// Decides, block by block, whether a sound-activated take writes: from the first block whose peak
// reaches the threshold until the level has stayed below it for the hold time.
class SoundGate {
public:
  enum class Step {
    Resume, // sound again after a pause (or the first): write the pre-roll, then the block
    Write,  // sound, or silence still inside the hold time
    Pause,  // the hold time ran out with this block, which is not written
    Skip,   // still paused
  };

  // threshold in dBFS; holdFrames of silence that are still written.
  void Arm(double thresholdDb, std::int64_t holdFrames);
  Step Next(std::span<const std::int16_t> block, std::int32_t channels);
  // The same for a wide take's block at full scale 1.0: the threshold is dBFS of its own depth,
  // not of 16 bits.
  Step Next(std::span<const float> block, std::int32_t channels);

private:
  Step After(bool loud, std::size_t samples, std::int32_t channels);

  std::int32_t thresholdPeak_ = 0;
  float thresholdLevel_ = 0.0f;
  std::int64_t holdFrames_ = 0;
  std::int64_t quietFrames_ = 0;
  bool open_ = false;
};

} // namespace corbelle
