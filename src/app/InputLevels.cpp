#include "app/InputLevels.h"

#include <cmath>

namespace corbelle {

InputLevels::InputLevels(RecordingEngine& engine)
    : engine_(engine), ofTheTake_(engine.Recording().IsRecording()) {}

void InputLevels::Follow(const std::vector<TakeInput>& further) {
  if (ofTheTake_) return;
  // The first input is the main window's device at its current line.
  std::vector<TakeInput> inputs = {TakeInput{}};
  inputs.insert(inputs.end(), further.begin(), further.end());
  meters_.resize(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Metered& metered = meters_[i];
    const bool same = metered.meter && metered.input.device == inputs[i].device &&
                      metered.input.line == inputs[i].line;
    if (!same) Open(metered, inputs[i]);
    metered.input.gainDb = inputs[i].gainDb;
  }
}

void InputLevels::Open(Metered& metered, const TakeInput& input) {
  if (metered.meter) metered.meter->Close();
  metered.meter = std::make_unique<InputMeter>(engine_);
  metered.input = input;
  metered.open = metered.meter->Open(input);
}

float InputLevels::Peak(std::size_t i) const {
  if (ofTheTake_) {
    const std::vector<float> peaks = engine_.InputPeaks();
    return i < peaks.size() ? peaks[i] : 0.0f;
  }
  if (i >= meters_.size() || !meters_[i].open) return 0.0f;
  const double gain = std::pow(10.0, meters_[i].input.gainDb / 20.0);
  return static_cast<float>(meters_[i].meter->Peak() * gain);
}

std::string InputLevels::Failure(std::size_t i) const {
  if (ofTheTake_ || i >= meters_.size() || meters_[i].open || !meters_[i].meter) return {};
  return meters_[i].meter->Failure();
}

void InputLevels::SetGain(std::size_t further, double gainDb) {
  if (ofTheTake_ && engine_.Recording().IsRecording()) engine_.SetInputGain(further, gainDb);
}

} // namespace corbelle
