/*
 * Translates between bus calls and the program's handlers. A call arrives in Call, is checked
 * against the engine's state, and either runs a handler or is answered with a refusal. A Start may
 * stay open in startAnswer_ until StateChanged or the return of its handler settles it. Refresh
 * compares the engine with what was last sent and signals the differences, while Read takes fresh
 * values.
 */
#include "remote/RemoteRecorder.h"

#include <utility>

namespace corbelle {

namespace {

using Refusal = Recorder1::Refusal;

} // namespace

RemoteRecorder::RemoteRecorder(platform::RemoteBus& bus, RecordingEngine& engine,
                               RemoteActions actions)
    : bus_(bus), engine_(engine), actions_(std::move(actions)), sent_(RemoteStatus::Of(engine)) {}

std::string RemoteRecorder::Serve(const std::string& busName) {
  // Both callbacks hold this, so the recorder must outlive the bus's use of them.
  std::string refusal = bus_.Serve(
      busName, Recorder1::kPath, Recorder1::Interface(),
      [this](const std::string& method, const std::vector<std::string>& arguments, Answer answer) {
        Call(method, arguments, answer);
      },
      [this](const std::string& property) { return Read(property); });
  // Until this is true Refresh sends nothing.
  served_ = refusal.empty();
  return refusal;
}

void RemoteRecorder::Call(const std::string& method, const std::vector<std::string>& arguments,
                          const Answer& answer) {
  if (method == "Start") return Start(answer);
  if (method == "Stop") return Stop(answer);
  if (method == "Toggle") return Toggle(answer);
  if (method == "AddMarker") return AddMarker(arguments.at(0), answer);
  if (method == "ShowWindow") return ShowWindow(answer);
  answer({"org.freedesktop.DBus.Error.UnknownMethod", "no method " + method});
}

// A pending startAnswer_ counts as busy even while the engine is still idle, as when the start
// handler has a question open; a second Start would otherwise replace the first caller's answer.
std::optional<Refusal> RemoteRecorder::Unsettled() const {
  const RecordingState state = engine_.Recording().State();
  if (state == RecordingState::Starting || state == RecordingState::Stopping || startAnswer_)
    return Refusal::Busy;
  return std::nullopt;
}

void RemoteRecorder::Start(const Answer& answer) {
  if (const auto busy = Unsettled()) return answer(Recorder1::Refuse(*busy));
  if (engine_.Recording().State() != RecordingState::Idle)
    return answer(Recorder1::Refuse(Refusal::AlreadyRecording));
  if (!actions_.start) return answer(Recorder1::Refuse(Refusal::NoStart));
  // Stored before the handler runs, because a change of state during it answers the call through
  // StateChanged.
  startAnswer_ = answer;
  actions_.start();
  // A Start that changed nothing at all (a question answered No) is answered here.
  AnswerStart(engine_.Recording().State(), {});
}

// Reached from both Start and StateChanged; the first to see a settled state answers. Idle with a
// warning gives Refused with that text, Idle without one gives Cancelled, and any other settled
// state means done.
void RemoteRecorder::AnswerStart(RecordingState state, const std::string& warning) {
  if (!startAnswer_ || state == RecordingState::Starting) return;
  // Emptied before answering, so the call is answered once and no longer counts as busy.
  const Answer answer = *std::exchange(startAnswer_, std::nullopt);
  if (state != RecordingState::Idle) return answer({});
  answer(warning.empty() ? Recorder1::Refuse(Refusal::Cancelled)
                         : Recorder1::Refuse(Refusal::Refused, warning));
}

void RemoteRecorder::Stop(const Answer& answer) {
  if (const auto busy = Unsettled()) return answer(Recorder1::Refuse(*busy));
  // A take still waiting for its start time has the state Recording too, so Stop ends it as well.
  if (engine_.Recording().State() != RecordingState::Recording)
    return answer(Recorder1::Refuse(Refusal::NotRecording));
  actions_.stop();
  answer({});
}

void RemoteRecorder::Toggle(const Answer& answer) {
  // While a take is starting or ending this falls through to Start, which answers Busy.
  if (engine_.Recording().State() == RecordingState::Recording) return Stop(answer);
  Start(answer);
}

void RemoteRecorder::AddMarker(const std::string& text, const Answer& answer) {
  // Checked before the state, so a program without markers answers NoMarkers even when idle.
  if (!actions_.addMarker) return answer(Recorder1::Refuse(Refusal::NoMarkers));
  if (engine_.Recording().State() != RecordingState::Recording)
    return answer(Recorder1::Refuse(Refusal::NotRecording));
  const std::string refusal = actions_.addMarker(text);
  answer(refusal.empty() ? platform::RemoteAnswer{} : Recorder1::Refuse(Refusal::Refused, refusal));
  Refresh();
}

void RemoteRecorder::ShowWindow(const Answer& answer) {
  if (!actions_.showWindow) return answer(Recorder1::Refuse(Refusal::NoWindow));
  actions_.showWindow();
  answer({});
}

void RemoteRecorder::StateChanged(RecordingState state, const std::string& warning) {
  // Set before Refresh, which sends it with the change to idle.
  if (state == RecordingState::Idle)
    reason_ = warning.empty() ? engine_.Recording().EndReason() : warning;
  AnswerStart(state, warning);
  Refresh();
}

void RemoteRecorder::Refresh() {
  if (!served_) return;
  const RemoteStatus now = RemoteStatus::Of(engine_);
  const std::int64_t markers = Markers();
  std::vector<std::string> changed;
  // Compares the reported names, not the engine's states: going from Idle to Starting sends
  // nothing, as both read "idle", while "waiting" to "recording" is sent though the state stays
  // the same.
  if (now.state != sent_.state) {
    bus_.Emit("StateChanged",
              {now.state, now.file, now.state == RemoteStatus::kIdle ? reason_ : ""});
    changed.emplace_back("State");
  }
  if (now.file != sent_.file) changed.emplace_back("File");
  if (markers != sentMarkers_) changed.emplace_back("Markers");
  if (now.framesLost != sent_.framesLost) changed.emplace_back("FramesLost");
  sent_ = now;
  sentMarkers_ = markers;
  bus_.PropertiesChanged(changed);
}

platform::RemoteValue RemoteRecorder::Read(const std::string& property) {
  const RemoteStatus now = RemoteStatus::Of(engine_);
  if (property == "State") return now.state;
  if (property == "File") return now.file;
  if (property == "ElapsedSeconds") return RemoteStatus::ElapsedSeconds(engine_);
  if (property == "Markers") return Markers();
  if (property == "FramesLost") return now.framesLost;
  if (property == "Peak") return RemoteStatus::Peak(engine_);
  return std::string();
}

std::int64_t RemoteRecorder::Markers() const { return actions_.markers ? actions_.markers() : 0; }

} // namespace corbelle
