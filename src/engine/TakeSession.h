#pragma once

#include "capture/InputChoice.h"
#include "encoder/OutputChoice.h"
#include "engine/RecordingController.h"
#include "engine/TakeChoice.h"
#include "platform/desktop/inhibit/Inhibitor.h"

#include <memory>
#include <string>

namespace corbelle {

// A take as every front end has it: the front end hands over its choice, typed, and renders what
// the session reports; the session selects the chosen input, starts the take through the
// controller, keeps the machine awake from the moment the take records until it ends, whatever
// ends it, and passes each change of state and its warning on. So the window, corbelle-rec and
// any later front end start, keep awake and stop a take alike.
class TakeSession {
public:
  // All three are the engine's and outlive the session.
  TakeSession(RecordingController& recording, InputChoice& input, OutputChoice& output);
  ~TakeSession();
  TakeSession(const TakeSession&) = delete;
  TakeSession& operator=(const TakeSession&) = delete;

  // What asks the desktop not to suspend the machine; without one nothing is asked. A desktop
  // that cannot be asked is no reason not to record: the inhibitor says so in its own way.
  void KeepAwakeWith(std::shared_ptr<platform::Inhibitor> inhibitor);
  // Runs on every change of the take's state, as RecordingController::OnStateChanged does.
  void OnStateChanged(RecordingController::StateHandler handler) {
    stateChanged_ = std::move(handler);
  }

  // Between takes the choice's device and line are selected where they differ from the input's
  // (one that cannot be is no device chosen), the output format follows the choice's rate and
  // channels where the choice asks it to, then the take starts with the choice.
  void Start(const TakeChoice& choice);
  void Stop() { recording_.Stop(); }

  static constexpr char kReason[] = "Recording sound";

private:
  void StateChanged(RecordingState state, const std::string& warning);
  bool SelectInput(const TakeChoice& choice);

  RecordingController& recording_;
  InputChoice& input_;
  OutputChoice& output_;
  std::shared_ptr<platform::Inhibitor> inhibitor_;
  RecordingController::StateHandler stateChanged_;
};

} // namespace corbelle
