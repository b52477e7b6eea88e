#include "engine/TakeSession.h"

namespace corbelle {

TakeSession::TakeSession(RecordingController& recording, InputChoice& input, OutputChoice& output)
    : recording_(recording), input_(input), output_(output) {
  recording_.OnStateChanged(
      [this](RecordingState state, const std::string& warning) { StateChanged(state, warning); });
}

// The controller finishes a take still running without telling anyone; the request ends here.
TakeSession::~TakeSession() {
  recording_.OnStateChanged(nullptr);
  if (inhibitor_) inhibitor_->Release();
}

void TakeSession::KeepAwakeWith(std::shared_ptr<platform::Inhibitor> inhibitor) {
  if (inhibitor_) inhibitor_->Release();
  inhibitor_ = std::move(inhibitor);
  if (inhibitor_ && recording_.IsRecording()) inhibitor_->Inhibit(kReason);
}

void TakeSession::Start(const TakeChoice& choice) {
  // A running take keeps its input; the controller logs the Start it ignores.
  const bool idle = recording_.State() == RecordingState::Idle;
  if (idle && choice.formatFollowsCapture && choice.rate)
    output_.FollowCapture(*choice.rate, choice.channels);
  if (!idle || SelectInput(choice)) {
    recording_.Start(choice);
    return;
  }
  TakeChoice unselected = choice;
  unselected.device.reset();
  recording_.Start(unselected);
}

bool TakeSession::SelectInput(const TakeChoice& choice) {
  if (!choice.device) return true;
  if (*choice.device != input_.SelectedDevice() && !input_.SelectDevice(*choice.device))
    return false;
  return !choice.line || *choice.line == input_.SelectedMixerLine() ||
         input_.SelectMixerLine(*choice.line);
}

// The request is held from the first moment the take records, a wait for its start time or for
// sound included, to its end: a take refused at the start asks nothing.
void TakeSession::StateChanged(RecordingState state, const std::string& warning) {
  if (inhibitor_) {
    if (state == RecordingState::Recording) inhibitor_->Inhibit(kReason);
    if (state == RecordingState::Idle) inhibitor_->Release();
  }
  if (stateChanged_) stateChanged_(state, warning);
}

} // namespace corbelle
