#pragma once

#include "corbelle-rec/StatusLine.h"
#include "engine/RecordingEngine.h"
#include "engine/TakeChoice.h"
#include "engine/TakePlan.h"
#include "platform/system/clock/Clock.h"
#include "platform/system/keys/TerminalKeys.h"
#include "platform/system/signals/StopSignals.h"
#include "platform/system/terminal/Terminal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::rec {

class InputSelection;

// What one take on the command line asks for, its options read and checked.
struct RecSettings {
  // OUTPUT for standard output, a WAV stream (or the type of a codec's --format).
  static constexpr const char* kStandardOutput = "-";

  std::string output;
  std::string device; // an index or a name; "" for the system's default, the list's first
  std::string line;   // "" keeps the line the device records from
  std::optional<double> volumePercent;
  std::optional<double> seconds; // none: until a stop is asked for
  // Above 0: the input is heard first and that much of it kept; SIGUSR1 or Enter starts the take.
  double preRecordSeconds = 0;
  // The timer, sound-activated recording and splits.
  TakePlan plan;
  bool quiet = false;
  // A split take may replace an earlier take's parts beside OUTPUT; without it it is refused.
  bool force = false;
  std::int32_t rate = 44100;
  std::int16_t channels = 2;
  // The device's channels the take records (from 1); empty: its first ones.
  std::vector<std::int16_t> pick;
  // The further inputs by the names --also gave (in `line`) and their gains; mixed into the
  // take's channels with --mix.
  std::vector<TakeInput> also;
  bool mix = false;
  // Sets the chosen effects' values and switches them on once the chain follows the take's
  // rate and channels; throws what the chain's setters throw.
  std::function<void(clsDSP& chain)> effects;
};

// One take of corbelle-rec through the recording engine: it chooses the input, sets the effects
// and the frame limit, starts the take, stops it on SIGINT, SIGTERM or SIGHUP as the Stop button
// does, keeps the status line up to date on a terminal and tells its owner the exit status once
// the take is over. Messages go to the terminal (standard error) and name the file or device.
class RecSession {
public:
  static constexpr int kDone = 0;            // the take ended as asked
  static constexpr int kNothingRecorded = 1; // no frame written: the device or the file could not
                                             // be opened, or the take ended before its start
  static constexpr int kUsage = 2;           // the options ask for what cannot be
  static constexpr int kCutShort = 3;        // an error ended the take; the file holds what came

  // The clock is what --start-at and --stop-at are read against; without one they are refused.
  RecSession(RecordingEngine& engine, platform::StopSignals& stopSignals,
             platform::Terminal& terminal, std::shared_ptr<platform::Clock> clock = nullptr);
  RecSession(const RecSession&) = delete;
  RecSession& operator=(const RecSession&) = delete;

  // Runs once, with the exit status, when the take is over.
  void OnFinished(std::function<void(int status)> handler) { finished_ = std::move(handler); }
  // Hears each change of the take's state after the session did (the remote interface).
  void OnStateChanged(RecordingController::StateHandler observer) {
    observer_ = std::move(observer);
  }
  // Stops the running take as a signal does; why ends the summary ("stopped by a remote call").
  void RequestStop(const std::string& why);
  // The M key on the terminal drops a marker, from the take's start on; the keys are read only
  // where standard input is a terminal.
  void MarkOnKeys(platform::TerminalKeys& keys) { keys_ = &keys; }
  // Starts the take; the exit status when it is over already (nothing could be started).
  std::optional<int> Begin(const RecSettings& settings);
  // Redraws the status line; the owner calls it about ten times a second while ShowsStatus.
  void Tick();
  // Whether a status line is drawn: on a terminal and without --quiet. Without one nothing
  // needs the ticks, and a take wakes the program only for its blocks.
  bool ShowsStatus() const { return !settings_.quiet && terminal_.IsTerminal(); }

private:
  std::optional<int> ChooseInput();
  std::optional<int> ChooseLine(const InputSelection& selection);
  std::optional<int> ChooseFurtherInputs(const InputSelection& selection);
  std::optional<int> PrepareChain();
  std::optional<int> LimitFrames();
  std::optional<int> SetTimer();
  std::optional<int> CheckSplit();
  void StateChanged(RecordingState state, const std::string& warning);
  bool MayReplaceParts(const std::vector<std::string>& parts);
  void StopRequested(platform::StopSignals::Kind kind);
  // SIGUSR1 or a key: while listening Enter or SIGUSR1 starts the take, while recording m or
  // SIGUSR1 marks it.
  void Pressed(char key);
  std::optional<int> Listen();
  void Finish(int status, const std::string& warning);
  StatusLine::Reading Read() const;
  int Fail(int status, const std::string& message);
  std::string OutputName() const;
  // The names of the take's channels, as the device names those it records.
  std::vector<std::string> TakeChannelNames() const;
  void Message(const std::string& text);

  RecordingEngine& engine_;
  platform::StopSignals& signals_;
  platform::Terminal& terminal_;
  std::shared_ptr<platform::Clock> clock_;
  platform::TerminalKeys* keys_ = nullptr;
  std::function<void(int)> finished_;
  RecordingController::StateHandler observer_;
  RecSettings settings_;
  TakeChoice choice_; // what the settings make of the take, built as they are checked
  std::string deviceName_;
  bool started_ = false;
  std::optional<int> status_;
  std::string ended_; // why the take ended, for the summary
};

} // namespace corbelle::rec
