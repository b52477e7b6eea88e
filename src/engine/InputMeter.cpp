#include "engine/InputMeter.h"

#include "engine/RecordingEngine.h"

namespace corbelle {

InputMeter::InputMeter(RecordingEngine& engine) : engine_(engine) {}

InputMeter::~InputMeter() { Close(); }

bool InputMeter::Open(const TakeInput& /*input*/) {
  failure_ = "the input meter is not available yet";
  return false;
}

float InputMeter::Peak() const { return 0.0f; }

void InputMeter::Close() {}

std::string InputMeter::Failure() const { return failure_; }

} // namespace corbelle
