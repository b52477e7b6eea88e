#pragma once

#include <cstddef>

namespace corbelle {

// An input's gain, frame by frame: a change goes from the old value to the new one over a fixed
// number of frames, as the effect chain's changes do over a block, so that it makes no click.
// Frame k of the F frames after a change stands at (k + 1) / F of the way.
class GainRamp {
public:
  GainRamp(double gainDb, std::size_t rampFrames);

  void Set(double gainDb);
  // The linear gain of the next frame.
  double Next();

  static double Linear(double gainDb);

private:
  double from_, to_;
  std::size_t rampFrames_, done_;
};

} // namespace corbelle
