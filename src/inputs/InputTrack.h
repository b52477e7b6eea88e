#pragma once

#include "inputs/FrameQueue.h"
#include "inputs/GainRamp.h"
#include "inputs/InputShape.h"
#include "platform/codecs/resampler/Resampler.h"

#include <memory>
#include <optional>
#include <span>

namespace corbelle {

// One input of a take inside the joiner. Until the take starts it holds what it is given; from
// the start on it drops the frames captured before the start and passes the others, through its
// resampler where it has one, into the frames ready to join.
class InputTrack {
public:
  InputTrack(InputShape shape, int rate, std::unique_ptr<platform::Resampler> resampler,
             std::size_t rampFrames);

  const InputShape& Shape() const { return shape_; }
  bool Started() const { return first_.has_value(); }
  InputTime First() const { return *first_; }
  // The moment just after the last frame given.
  InputTime End() const { return end_; }
  std::size_t HeldFrames() const { return waiting_.Frames() + ready_.Frames(); }

  void Add(std::span<const float> samples, InputTime captured);
  void Begin(InputTime takeStart);
  // The frames ready to join, on the take's clock.
  FrameQueue& Ready() { return ready_; }
  const FrameQueue& Ready() const { return ready_; }
  GainRamp& Gain() { return gain_; }

  void SetRatio(double inputPerOutput);
  // How much faster than the first input this one ran, in ppm: input frames taken per frame given.
  double DriftPpm() const;

private:
  void Pass(std::span<const float> samples);
  void Resample(std::span<const float> samples);

  InputShape shape_;
  double rate_;
  std::unique_ptr<platform::Resampler> resampler_;
  GainRamp gain_;
  FrameQueue waiting_, ready_;
  std::optional<InputTime> first_;
  InputTime end_{};
  bool begun_ = false;
  std::size_t drop_ = 0;
  double consumed_ = 0.0, produced_ = 0.0;
};

} // namespace corbelle
