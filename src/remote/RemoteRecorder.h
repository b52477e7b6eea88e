#pragma once

#include "engine/RecordingEngine.h"
#include "platform/desktop/remote/RemoteBus.h"
#include "remote/Recorder1.h"
#include "remote/RemoteStatus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// What a program does for a call: the same handlers its own clicks, keys or signals run, so a
// call asks the same questions and shows the same warnings. A handler left empty is something
// the program cannot do, and the call says so.
struct RemoteActions {
  std::function<void()> start; // the Start button's
  std::function<void()> stop;  // the Stop button's (or the stop a signal asks for)
  // Puts a marker with the text into the running take: "" when done, else why not.
  std::function<std::string(const std::string& text)> addMarker;
  std::function<std::int64_t()> markers; // the running take's count so far
  std::function<void()> showWindow;      // shows and raises the program's window
};

// The remote interface's service: which call may be done in which state, the answers of those
// that may not, the properties, and the signals that follow the take. It decides and the bus
// carries; the program forwards each change of the recording's state and calls Refresh on its
// ticks (a take's start time reached changes "waiting" into "recording" with no change of state).
class RemoteRecorder {
public:
  RemoteRecorder(platform::RemoteBus& bus, RecordingEngine& engine, RemoteActions actions);
  RemoteRecorder(const RemoteRecorder&) = delete;
  RemoteRecorder& operator=(const RemoteRecorder&) = delete;

  // Serves the interface under the name: "" once served, or why not.
  std::string Serve(const std::string& busName);
  // The controller's change of state, with its warning, as the program's own handler hears it:
  // before the program shows the warning, so a refused Start is answered while its box is open.
  void StateChanged(RecordingState state, const std::string& warning);
  // Sends StateChanged and PropertiesChanged for what changed since they were last sent.
  void Refresh();

private:
  using Answer = platform::RemoteBus::Answer;

  void Call(const std::string& method, const std::vector<std::string>& arguments,
            const Answer& answer);
  void Start(const Answer& answer);
  void Stop(const Answer& answer);
  void Toggle(const Answer& answer);
  void AddMarker(const std::string& text, const Answer& answer);
  void ShowWindow(const Answer& answer);
  // Why the recording is in no state to take the call, if so.
  std::optional<Recorder1::Refusal> Unsettled() const;
  void AnswerStart(RecordingState state, const std::string& warning);
  platform::RemoteValue Read(const std::string& property);
  std::int64_t Markers() const;

  platform::RemoteBus& bus_;
  RecordingEngine& engine_;
  RemoteActions actions_;
  bool served_ = false;
  std::optional<Answer> startAnswer_; // a Start call that is waiting for its take
  RemoteStatus sent_;                 // what the last signals said
  std::int64_t sentMarkers_ = 0;
  std::string reason_; // why the take ended, for StateChanged
};

} // namespace corbelle
