#pragma once

#include "capture/WaveInRecorder.h"
#include "common/SampleFormat.h"
#include "engine/TakeChoice.h"
#include "inputs/InputJoiner.h"
#include "platform/codecs/resampler/Resampler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// How an engine reaches the further inputs of a take: a recorder of its own for each (a stream
// of its own, whose line choice leaves the first input's and the desktop's as they are), and the
// resampler that follows its clock.
struct FurtherInputs {
  std::function<std::unique_ptr<WaveInRecorder>()> recorders;
  platform::ResamplerMaker resamplers;
};

// A take of several inputs: the first input's recorder (the engine's own) and one recorder for
// each further input, every block stamped with the moment its first frame was captured and put
// into an InputJoiner, whose joined float blocks are the take's.
class JoinedTake {
public:
  using JoinedHandler = std::function<void(std::span<float> samples)>;
  using LostHandler = std::function<void(const std::string& name)>;

  // The first input records the choice's channels; each further input its line's own count.
  JoinedTake(WaveInRecorder& first, const FurtherInputs& further, const TakeChoice& choice);
  ~JoinedTake();
  JoinedTake(const JoinedTake&) = delete;
  JoinedTake& operator=(const JoinedTake&) = delete;

  // Finds each further input by its device's and line's names; the refusal naming the one not
  // found, or "".
  std::string Find();
  // The take's channels once the inputs are found: the choice's when mixed, else every input's.
  std::size_t Channels() const;
  // Starts the further inputs' capture at the rate and sample format (the first input's is the
  // controller's to start); the refusal naming the input that did not start, or "".
  std::string Start(std::int32_t rate, SampleFormat captured);
  void Stop();

  void OnJoined(JoinedHandler handler) { joined_ = std::move(handler); }
  void OnLost(LostHandler handler) { lost_ = std::move(handler); }
  // The first input's block, 16-bit or float in the choice's channels.
  void FirstBlock(std::span<const std::int16_t> samples);
  void FirstBlock(std::span<const float> samples);

  // The name a user knows a recorder's input by: its line's, or its device's where it has none.
  static std::string NameOf(const WaveInRecorder& recorder);
  // Selects the input's device (by name; "" is `device`) and line on the recorder; false when
  // either is not there.
  static bool Select(WaveInRecorder& recorder, const TakeInput& input, const std::string& device);

  const std::vector<std::string>& Names() const { return names_; }
  std::vector<float> Peaks() const { return peaks_; }
  void SetGain(std::size_t further, double gainDb);
  std::string Statement() const;

private:
  void Add(std::size_t input, std::span<const float> samples);
  template <class Sample> void Block(std::size_t input, std::span<const Sample> samples);
  std::string FirstName() const;

  WaveInRecorder& first_;
  FurtherInputs further_;
  TakeChoice choice_;
  std::vector<std::unique_ptr<WaveInRecorder>> recorders_;
  std::vector<InputShape> shapes_;
  std::vector<std::string> names_;
  std::vector<float> peaks_;
  std::vector<float> converted_, block_;
  std::optional<InputJoiner> joiner_;
  std::int32_t rate_ = 0;
  // Each input's frames so far and the earliest moment its blocks told for its first frame.
  struct Timeline {
    std::int64_t frames = 0;
    std::optional<InputTime> start;
  };
  std::vector<Timeline> timelines_;
  bool lostTold_ = false;
  JoinedHandler joined_;
  LostHandler lost_;
};

} // namespace corbelle
