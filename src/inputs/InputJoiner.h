#pragma once

#include "inputs/ChannelRoutes.h"
#include "inputs/DriftController.h"
#include "inputs/InputShape.h"
#include "inputs/InputTrack.h"
#include "inputs/JoinStatement.h"
#include "platform/codecs/resampler/Resampler.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// Puts the blocks of several inputs, each captured on its own stream at the same nominal rate,
// together into the blocks of one take (docs/inputs.md). Each block is interleaved float at full
// scale 1 with the moment its first frame was captured. The take starts at the moment the last
// input started: what the others captured before it is dropped, so every channel of the file is
// sound from its first frame. The second and later inputs are resampled onto the first input's
// clock, each by a DriftController of its own. Frames are given out as soon as every input has
// them; an input silent for longer than `lostAfter` is lost, and no input holds more than that
// much sound.
class InputJoiner {
public:
  static constexpr std::chrono::milliseconds kLostAfter{3000};

  InputJoiner(const std::vector<InputShape>& inputs, JoinLayout layout, int rate,
              const platform::ResamplerMaker& makeResampler,
              std::chrono::milliseconds lostAfter = kLostAfter);

  std::size_t Channels() const { return routes_.Channels(); }

  // Whole frames of the input's channel count.
  void Add(std::size_t input, std::span<const float> samples, InputTime captured);
  // The take's frames every input has given since the last call, interleaved; valid until the
  // next call.
  std::span<const float> Join();
  // From the next frame joined on, over a ramp without a click.
  void SetGain(std::size_t input, double gainDb);

  // The name of an input that gave nothing for longer than the limit before `now`, or that
  // left another holding more than the limit's worth of frames.
  std::optional<std::string> Lost(InputTime now) const;
  std::size_t HeldFrames() const;
  JoinStatement Statement() const;

private:
  void BeginWhenAllStarted();
  void Mix(std::size_t frames);
  void Correct(std::size_t frames);
  double Backlog(std::size_t input) const;
  void CheckHeld();

  ChannelRoutes routes_;
  double rate_;
  std::chrono::milliseconds lostAfter_;
  std::vector<InputTrack> tracks_;
  std::vector<DriftController> controllers_;
  bool begun_ = false;
  std::optional<std::size_t> overflowed_;
  std::size_t sinceCorrection_ = 0;
  std::vector<float> joined_, gains_;
};

} // namespace corbelle
