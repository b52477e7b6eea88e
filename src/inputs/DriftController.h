#pragma once

namespace corbelle {

// The slow loop that keeps a later input on the first input's clock. Its measure is the input's
// backlog: the frames it holds beyond what the first input holds, both taken at one captured
// moment. The backlog it has over the first second is its target; a proportional and integral
// loop then sets the resampling ratio so the backlog stays there, which keeps the input's frames
// where the alignment put them. Slow on purpose (a response of about half a minute, critically
// damped): a drift is a few hundred ppm at most, and a slow loop turns the jitter of the blocks'
// moments into ratio changes too small to move the sound.
class DriftController {
public:
  explicit DriftController(int rate);

  // Takes a backlog measured after `seconds` more of the take and gives the ratio of input frames
  // per output frame to resample at from now on, at most 0.1 % from 1.
  double Update(double backlogFrames, double seconds);

  // The largest distance from the target measured once the target was known.
  double LargestOffsetFrames() const { return largestOffset_; }

private:
  double rate_;
  int measured_ = 0;
  double targetSum_ = 0.0;
  double integral_ = 0.0;
  double largestOffset_ = 0.0;
};

} // namespace corbelle
