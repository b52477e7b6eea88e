/*
 * Gives the peak of an input after its gain. Whether a take is recording at construction fixes the
 * source for the object's life: the engine's peaks of that take, or one meter per input. Follow
 * refills the gains, and Peak and SetGain index what it left.
 */
#include "app/InputLevels.h"

#include <cmath>

namespace corbelle {

InputLevels::InputLevels(RecordingEngine& engine, TakeInput first)
    : engine_(engine), ofTheTake_(engine.Recording().IsRecording()), first_(std::move(first)) {}

void InputLevels::Follow(const std::vector<TakeInput>& further) {
  std::vector<TakeInput> inputs = {first_};
  inputs.insert(inputs.end(), further.begin(), further.end());
  gainsDb_.clear();
  for (const TakeInput& input : inputs)
    gainsDb_.push_back(input.gainDb);
  if (ofTheTake_) return;
  // Shrinking destroys the meters past the end; a new slot has no meter yet, so the loop opens
  // one.
  meters_.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Metered& metered = meters_[i];
    // Compared by position: a change of gain alone keeps the meter, and one that failed to open is
    // not retried until its device or line changes.
    if (!metered.meter || metered.input.device != inputs[i].device ||
        metered.input.line != inputs[i].line)
      Open(metered, inputs[i]);
  }
}

void InputLevels::Open(Metered& metered, const TakeInput& input) {
  if (metered.meter) metered.meter->Close();
  metered.meter = std::make_unique<InputMeter>(engine_);
  metered.input = input;
  metered.open = metered.meter->Open(input);
}

float InputLevels::Peak(std::size_t i) const {
  if (i >= gainsDb_.size()) return 0.0f;
  // A gain of 20 dB is a factor of 10, so a peak of 0.05 reads 0.5; the result can pass 1.0.
  return static_cast<float>(OwnPeak(i) * std::pow(10.0, gainsDb_[i] / 20.0));
}

// The engine's and the meter's peaks are the input's as it comes, before its gain.
float InputLevels::OwnPeak(std::size_t i) const {
  if (ofTheTake_) {
    const std::vector<float> peaks = engine_.InputPeaks();
    return i < peaks.size() ? peaks[i] : 0.0f;
  }
  return i < meters_.size() && meters_[i].open ? meters_[i].meter->Peak() : 0.0f;
}

std::string InputLevels::Failure(std::size_t i) const {
  if (ofTheTake_ || i >= meters_.size() || meters_[i].open || !meters_[i].meter) return {};
  return meters_[i].meter->Failure();
}

void InputLevels::SetGain(std::size_t further, double gainDb) {
  if (further + 1 < gainsDb_.size()) gainsDb_[further + 1] = gainDb;
  // The take may have ended since construction, so the engine is asked again.
  if (ofTheTake_ && engine_.Recording().IsRecording()) engine_.SetInputGain(further, gainDb);
}

} // namespace corbelle
