#include "corbelle-rec/RecSession.h"

#include "common/RaisedError.h"
#include "corbelle-rec/InputSelection.h"
#include "engine/PartName.h"

#include <cctype>
#include <cmath>

namespace corbelle::rec {

namespace {

constexpr char kWipe[] = "\r\x1b[K";
constexpr std::int32_t kFullVolume = 65535;

// The text written over the terminal's last line, the rest of that line cleared after it. Built
// by appending: GCC 12 at -O3 takes "\r" + text for an overlapping copy.
std::string OverLine(const std::string& text) {
  std::string line(1, '\r');
  line.append(text).append("\x1b[K");
  return line;
}

} // namespace

RecSession::RecSession(RecordingEngine& engine, platform::StopSignals& stopSignals,
                       platform::Terminal& terminal, std::shared_ptr<platform::Clock> clock)
    : engine_(engine), signals_(stopSignals), terminal_(terminal), clock_(std::move(clock)) {}

std::optional<int> RecSession::Begin(const RecSettings& settings) {
  settings_ = settings;
  choice_ = TakeChoice{};
  choice_.file = settings_.output;
  choice_.rate = settings_.rate;
  choice_.channels = settings_.channels;
  choice_.pick = settings_.pick;
  choice_.mix = settings_.mix;
  // The type's default setting follows the take's rate and channels as the window's format box
  // does (MP3 at the nearest bit rate the rate allows; one asked for is one the rate has, see
  // RecOptions); where it cannot, the start says so.
  choice_.formatFollowsCapture = true;
  if (auto status = ChooseInput()) return status;
  if (auto status = PrepareChain()) return status;
  if (auto status = LimitFrames()) return status;
  if (auto status = SetTimer()) return status;
  if (auto status = CheckSplit()) return status;
  // Without the watch a signal ends the program at once; the header's refreshes then keep what
  // was written up to the last second readable.
  signals_.Watch([this](platform::StopSignals::Kind kind) { StopRequested(kind); });
  if (keys_) keys_->Watch([this](char key) { Pressed(key); });
  engine_.Take().OnStateChanged([this](RecordingState state, const std::string& warning) {
    StateChanged(state, warning);
    if (observer_) observer_(state, warning);
  });
  engine_.Recording().OnMayReplaceParts(
      [this](const std::vector<std::string>& parts) { return MayReplaceParts(parts); });
  if (settings_.preRecordSeconds > 0) return Listen();
  engine_.Take().Start(choice_);
  return status_;
}

std::optional<int> RecSession::Listen() {
  if (!engine_.Recording().Listen(choice_, settings_.preRecordSeconds)) {
    const std::string why = engine_.Recording().ListenFailure();
    return Fail(kNothingRecorded,
                "device '" + deviceName_ + "' cannot be opened" + (why.empty() ? "" : ": " + why));
  }
  Message("listening to '" + deviceName_ + "', keeping the last " +
          TakePlan::DurationText(settings_.preRecordSeconds) +
          "; SIGUSR1 or Enter starts the take");
  return std::nullopt;
}

void RecSession::Pressed(char key) {
  RecordingController& recording = engine_.Recording();
  if (recording.IsListening() && (key == '\n' || key == '\r'))
    engine_.Take().Start(choice_);
  else if (key == 'm' || key == 'M')
    recording.AddMarker();
}

std::optional<int> RecSession::ChooseInput() {
  InputSelection selection(engine_.Input());
  selection.Refresh();
  if (engine_.Input().DeviceCount() == 0)
    return Fail(kNothingRecorded, "no recording device found");
  std::string error;
  const auto device = settings_.device.empty() ? std::optional<std::int32_t>(0)
                                               : selection.FindDevice(settings_.device, error);
  if (!device) return Fail(kNothingRecorded, error);
  deviceName_ = engine_.Input().DeviceName(*device);
  // Selected here, as the window selects a device when it is chosen: its lines are found in it.
  if (!engine_.Input().SelectDevice(*device))
    return Fail(kNothingRecorded, "device '" + deviceName_ + "' cannot be opened");
  choice_.device = *device;
  if (auto status = ChooseLine(selection)) return status;
  return ChooseFurtherInputs(selection);
}

// Each --also names a line of the first input's device (a sound server's sources) or else a
// device, as --line and --device find them; one that names nothing is a usage error.
std::optional<int> RecSession::ChooseFurtherInputs(const InputSelection& selection) {
  for (const TakeInput& named : settings_.also) {
    std::string lineError, deviceError;
    TakeInput input = named;
    if (const auto line = selection.FindLine(named.line, lineError)) {
      const std::string name = engine_.Input().MixerLineName(*line);
      input.device = deviceName_;
      input.line = name.substr(0, name.find('\0'));
    } else if (const auto device = selection.FindDevice(named.line, deviceError)) {
      input.device = engine_.Input().DeviceName(*device);
      input.line.clear();
    } else {
      std::string names;
      for (const auto& list : {selection.LineNames(), selection.DeviceNames()})
        for (const std::string& name : list)
          names += "\n  " + name;
      return Fail(kUsage, "--also '" + named.line + "' names no line or device; they are:" + names);
    }
    choice_.also.push_back(input);
  }
  return std::nullopt;
}

// The line and its volume stay as the device has them unless the options name them.
std::optional<int> RecSession::ChooseLine(const InputSelection& selection) {
  if (!settings_.line.empty()) {
    std::string error;
    const auto line = selection.FindLine(settings_.line, error);
    if (!line) return Fail(kNothingRecorded, "device '" + deviceName_ + "': " + error);
    if (!engine_.Input().SelectMixerLine(*line))
      return Fail(kNothingRecorded,
                  "device '" + deviceName_ + "': line '" + settings_.line + "' cannot be chosen");
    choice_.line = *line;
  }
  if (settings_.volumePercent)
    engine_.Input().SetMixerLineVolume(
        static_cast<std::int32_t>(std::lround(*settings_.volumePercent / 100.0 * kFullVolume)));
  return std::nullopt;
}

// The chain follows the take's format before the effects' values are set, as it will at the
// start; the values stay for the take.
std::optional<int> RecSession::PrepareChain() {
  const std::string refusal = engine_.Recording().FollowFormat(settings_.rate, settings_.channels);
  if (!refusal.empty()) return Fail(kUsage, refusal);
  if (!settings_.effects) return std::nullopt;
  try {
    settings_.effects(engine_.Effects());
  } catch (const RaisedError& e) {
    return Fail(kUsage, "the effect chain refused a value: " + e.Description());
  }
  return std::nullopt;
}

std::optional<int> RecSession::LimitFrames() {
  if (!settings_.seconds) return std::nullopt;
  const auto frames = std::llround(*settings_.seconds * settings_.rate);
  if (frames < 1)
    return Fail(kUsage, "--duration is shorter than one frame at " +
                            std::to_string(settings_.rate) + " Hz");
  choice_.frameLimit = frames;
  return std::nullopt;
}

// The times of day become the next moments the clock shows them: the start's after now, the
// stop's after the start.
std::optional<int> RecSession::SetTimer() {
  const TakePlan& plan = settings_.plan;
  if ((plan.startAt || plan.stopAt) && !clock_)
    return Fail(kUsage, "no clock to start or stop at a time of day");
  if (clock_) engine_.Recording().UseClock(clock_);
  choice_.options = clock_ ? plan.At(clock_->Now()) : plan.take;
  return std::nullopt;
}

// Nobody is there to be asked: the command line says whether they go.
bool RecSession::MayReplaceParts(const std::vector<std::string>& parts) {
  if (settings_.force) return true;
  Message(DescribeParts(parts) + " would be listed with this take's; --force replaces them");
  return false;
}

// A split no file could begin is a usage error, as a duration under one frame is.
std::optional<int> RecSession::CheckSplit() {
  const std::string refusal = engine_.Recording().SplitRefusal(choice_);
  if (refusal.empty()) return std::nullopt;
  return Fail(kUsage, "--split-every: " + refusal);
}

void RecSession::StateChanged(RecordingState state, const std::string& warning) {
  switch (state) {
  case RecordingState::Recording:
    started_ = true;
    return;
  case RecordingState::Stopping:
    return;
  case RecordingState::Idle:
    // A take that wrote no frame left the file of its name as it was.
    Finish(!started_ || engine_.Recording().FramesRecorded() == 0 ? kNothingRecorded
           : warning.empty()                                      ? kDone
                                                                  : kCutShort,
           warning);
    return;
  case RecordingState::Starting:
    return;
  }
}

// Only a running take is stopped or marked; a request while it starts or stops has nothing to
// add, and a repeated Ctrl+C while the file is being finished must not cut that short.
void RecSession::StopRequested(platform::StopSignals::Kind kind) {
  if (kind == platform::StopSignals::Kind::Mark) {
    if (engine_.Recording().IsListening())
      engine_.Take().Start(choice_);
    else
      engine_.Recording().AddMarker();
    return;
  }
  RequestStop(std::string("stopped by ") + platform::StopSignalName(kind));
}

void RecSession::RequestStop(const std::string& why) {
  // A stop before the take began ends the listening: nothing was recorded.
  if (engine_.Recording().IsListening()) {
    engine_.Recording().StopListening();
    Finish(kNothingRecorded, "");
    return;
  }
  if (engine_.Recording().State() != RecordingState::Recording) return;
  ended_ = why;
  engine_.Take().Stop();
}

void RecSession::Finish(int status, const std::string& warning) {
  if (status_) return;
  status_ = status;
  // The controller's reason is the window's status text, which begins a sentence.
  if (const std::string& reason = engine_.Recording().EndReason(); !reason.empty()) {
    ended_ = reason;
    ended_[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(ended_[0])));
  }
  if (status != kDone)
    Message("recording from '" + deviceName_ + "' to '" + OutputName() +
            "': " + (warning.empty() ? std::string("nothing was recorded") : warning));
  // Over the status line, which it replaces.
  if (started_ && ShowsStatus())
    terminal_.Write(OverLine(StatusLine::Summary(OutputName(), Read())) + "\n");
  if (finished_) finished_(status);
}

StatusLine::Reading RecSession::Read() const {
  RecordingController& recording = engine_.Recording();
  StatusLine::Reading reading;
  reading.frames = recording.FramesRecorded();
  reading.rate = settings_.rate;
  // Once the take is over, its files as they were closed, the codec's last bytes written.
  reading.fileBytes = recording.TakeBytes();
  reading.part = recording.Part();
  using Phase = RecordingController::Phase;
  if (recording.IsRecording() && recording.CurrentPhase() == Phase::WaitingForStart)
    reading.waiting = "waiting until " + TakePlan::TimeOfDayText(*recording.Options().startAt);
  if (recording.IsRecording() && recording.CurrentPhase() == Phase::WaitingForSound)
    reading.waiting = "waiting for sound";
  // A take of several inputs shows a level for each.
  reading.peaks = settings_.also.empty()
                      ? StatusLine::Peaks(recording.ChannelPeaks(), TakeChannelNames())
                      : StatusLine::InputPeaks(engine_.InputPeaks());
  reading.barPerInput = !settings_.also.empty();
  reading.statement = engine_.InputsStatement();
  reading.lostFrames = engine_.Input().FramesLost();
  reading.markers = recording.Markers().MarkerCount();
  reading.dropouts = recording.Markers().DropoutCount();
  reading.droppedFrames = recording.Markers().FramesLost();
  reading.ended = ended_;
  return reading;
}

void RecSession::Tick() {
  if (!ShowsStatus() || !engine_.Recording().IsRecording()) return;
  // Written over the last line and then cleared to its end: no blank moment, no flicker.
  terminal_.Write(OverLine(StatusLine::Live(Read(), terminal_.Columns())));
}

std::vector<std::string> RecSession::TakeChannelNames() const {
  const std::vector<std::string> device = engine_.Input().ChannelNames();
  std::vector<std::string> names;
  for (std::int16_t c = 0; c < settings_.channels; ++c) {
    const auto at = static_cast<std::size_t>(
        settings_.pick.empty() ? c : settings_.pick[static_cast<std::size_t>(c)] - 1);
    names.push_back(at < device.size() ? device[at] : std::string());
  }
  return names;
}

// The output as the messages name it.
std::string RecSession::OutputName() const {
  return settings_.output == RecSettings::kStandardOutput ? "standard output" : settings_.output;
}

int RecSession::Fail(int status, const std::string& message) {
  Message(message);
  status_ = status;
  return status;
}

// A status line in progress is wiped first, so the message stands on a line of its own.
void RecSession::Message(const std::string& text) {
  terminal_.Write((ShowsStatus() ? kWipe : "") + std::string("corbelle-rec: ") + text + "\n");
}

} // namespace corbelle::rec
