#pragma once

#include "engine/InputMeter.h"
#include "engine/RecordingEngine.h"
#include "engine/TakeChoice.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// What the Inputs dialog's level bars read, input by input, the first first: each input's own
// level at its gain, what the take records of it. While a take runs, the take's peaks of its
// inputs, and a gain changed goes to the take at once; otherwise a meter of its own for each
// input, opened anew when the input's device or line changes.
class InputLevels {
public:
  // first: the main window's input as a meter opens it, by its line's name (each meter is a
  // capture of its own, which knows no line the window chose).
  InputLevels(RecordingEngine& engine, TakeInput first);
  InputLevels(const InputLevels&) = delete;
  InputLevels& operator=(const InputLevels&) = delete;

  // Whether the levels are a running take's: it was running when they were made.
  bool OfTheTake() const { return ofTheTake_; }
  // The further inputs there are now, with their gains; the first is the main window's. Without
  // a take, the meters follow them.
  void Follow(const std::vector<TakeInput>& further);
  // Input i's largest magnitude of late, full scale 1.0; 0 where it gives none.
  float Peak(std::size_t i) const;
  // Why input i shows no level; "" when it has one.
  std::string Failure(std::size_t i) const;
  // Further input i's bar shows it at that gain, and the running take has it at once.
  void SetGain(std::size_t further, double gainDb);

private:
  struct Metered {
    TakeInput input;
    std::unique_ptr<InputMeter> meter;
    bool open = false;
  };
  void Open(Metered& metered, const TakeInput& input);
  float OwnPeak(std::size_t i) const;

  RecordingEngine& engine_;
  bool ofTheTake_;
  TakeInput first_;
  std::vector<double> gainsDb_ = {0};
  std::vector<Metered> meters_;
};

} // namespace corbelle
