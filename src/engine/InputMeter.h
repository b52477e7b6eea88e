#pragma once

#include "engine/TakeChoice.h"

#include <memory>
#include <string>

namespace corbelle {

class RecordingEngine;
class WaveInRecorder;

// The level of one input while no take runs (the Inputs dialog's bars): that device and line
// captured at 16 bits of its own channel count, on a stream of its own, the levels only and
// nothing written.
class InputMeter {
public:
  explicit InputMeter(RecordingEngine& engine);
  ~InputMeter();
  InputMeter(const InputMeter&) = delete;
  InputMeter& operator=(const InputMeter&) = delete;

  // False, with Failure saying why, when the input is not found or cannot be opened.
  bool Open(const TakeInput& input);
  // The largest magnitude of the last block, full scale 1.0; 0 while closed.
  float Peak() const;
  void Close();
  std::string Failure() const;

private:
  RecordingEngine& engine_;
  std::unique_ptr<WaveInRecorder> recorder_;
  float peak_ = 0.0f;
  std::string failure_;
};

} // namespace corbelle
