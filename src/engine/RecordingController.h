#pragma once

#include "capture/WaveInRecorder.h"
#include "common/SampleFormat.h"
#include "common/TakeFormat.h"
#include "common/WaveFormat.h"
#include "dsp/clsDSP.h"
#include "encoder/TakeEncoder.h"
#include "engine/JoinedTake.h"
#include "engine/PreRoll.h"
#include "engine/RecordingState.h"
#include "engine/SoundGate.h"
#include "engine/TakeChoice.h"
#include "engine/TakeMarkers.h"
#include "engine/TakeOptions.h"
#include "engine/TakeSplitter.h"
#include "platform/system/clock/Clock.h"
#include "platform/system/eventlog/EventLog.h"
#include "platform/system/file/FileSystem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// The one owner of the recording's state. It takes the user's inputs (Start, Stop) and the
// engine's (a block arrived, the encoder refused a block, a lost device), drives the capture
// engine, the effect chain and the encoder, and answers only through OnStateChanged: the state a
// front end renders and the warning it shows, if any. Every stop, whatever its cause, takes the
// same road through Stopping, so the file is always finished before the front end hears of it.
//
// Inputs arriving in a state that does not expect them (a click while a modal box opened during
// Start keeps the message loop running, a block after the device stopped) change nothing and
// leave a line naming the state in the event log.
class RecordingController {
public:
  using StateHandler = std::function<void(RecordingState state, const std::string& warning)>;

  // Why the encoder took no more of the recording.
  enum class EncoderRefusal {
    WriteError,       // the disk took less than it was given
    SizeLimit,        // the data would pass what a WAV file can describe
    PartLimit,        // one block would pass the split size in a file of its own
    ConversionFailed, // the codec failed on the block
  };

  // The three are owned by the caller and outlive the controller.
  RecordingController(WaveInRecorder& recorder, TakeEncoder& encoder, clsDSP& chain,
                      std::shared_ptr<platform::EventLog> eventLog);
  ~RecordingController();
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // Runs on every change of state, and once more with the state unchanged when a Start is
  // refused before anything was opened. The warning is empty when there is nothing to tell. The
  // engine's take session is the one listener; front ends listen to the session.
  void OnStateChanged(StateHandler handler) { stateChanged_ = std::move(handler); }
  // Asked by Start once the choices are checked and before the file is opened for writing (the
  // take's first block replaces it); false leaves everything as it was, with no warning.
  void OnMayReplace(std::function<bool(const std::string& fileName)> handler) {
    mayReplace_ = std::move(handler);
  }
  // Asked by Start, after OnMayReplace, when a split take's name has an earlier take's parts
  // beside it (EarlierParts), which it would replace: those not written over are removed with
  // the take's first block, so no two takes' parts stand side by side. False, or no handler,
  // leaves everything as it was, with no warning. Looked for only in the files given here.
  void OnMayReplaceParts(std::function<bool(const std::vector<std::string>& parts)> handler) {
    mayReplaceParts_ = std::move(handler);
  }
  void UseFiles(std::shared_ptr<platform::FileSystem> files) { files_ = std::move(files); }
  // The sample format a take is captured and carried in, asked at each Start and Listen: the
  // output's (OutputChoice::TakeSampleFormat). 16-bit without it.
  void TakeFormatFrom(std::function<SampleFormat()> captured) { captured_ = std::move(captured); }
  // Where a choice's further inputs are captured; without it a take of several inputs is refused.
  void UseFurtherInputs(FurtherInputs further) { further_ = std::move(further); }
  // How a choice whose format follows the capture makes it follow a take of several inputs,
  // whose channel count is known only once they are found.
  void FollowOutputWith(std::function<void(std::int32_t rate, std::int16_t channels)> follow) {
    followOutput_ = std::move(follow);
  }
  // The inputs of the running take, or of the last one, when it had more than one; else null.
  const JoinedTake* Joined() const { return joined_.get(); }
  JoinedTake* Joined() { return joined_.get(); }

  // User inputs. Start checks in the window's order: file, device, rate; the choice's line is
  // the take session's to select, before it starts the take here.
  void Start(const TakeChoice& choice);
  void Stop();
  // Between recordings the chain follows the rate and channels chosen for the next one, so its
  // settings (the bands' frequencies) are those the recording will have; no rate keeps the
  // chain's. The chain's refusal, or "" when it took them.
  std::string FollowFormat(std::optional<std::int32_t> rate, std::int16_t channels);

  // Between takes, keeps the last seconds of the input in a ring: the capture runs at the
  // choice's rate and channels from the device selected now, the effects and the display see its
  // blocks, and nothing is written. The next Start of that format then writes those seconds first
  // and goes on with the capture as it runs, without a gap; a Start of another format stops the
  // listening first. False, and not listening, when the rate is none or the device cannot be
  // opened (ListenFailure says why). A take's stop ends the listening too.
  bool Listen(const TakeChoice& choice, double seconds);
  // Why the device could not be opened to listen, or "".
  std::string ListenFailure() const { return recorder_.StartFailure(); }
  void StopListening();
  bool IsListening() const { return listening_; }

  // Drops a marker at the frame the take has reached (numbered when the text is ""); false when
  // no take runs. It goes into the file it falls in as that file's type keeps markers, and into
  // the take's label file at once. Every loss of frames the capture reports while a take runs
  // becomes a dropout marker by itself, where the frames are missing.
  bool AddMarker(const std::string& text = {});
  // The markers and dropouts of the running take, or of the last one until the next Start.
  const TakeMarkers& Markers() const { return markers_; }

  // Engine inputs. The capture engine's blocks arrive here; a device that fails for good while
  // recording is reported through DeviceLost.
  void BlockArrived(std::span<std::int16_t> intBuffer, std::int32_t lngLen);
  // The same for a wide take's block, at full scale +-1.0.
  void BlockArrived(std::span<float> samples, std::int32_t lngLen);
  void DeviceLost();

  RecordingState State() const { return state_; }
  bool IsRecording() const { return state_ == RecordingState::Recording; }

  // The rate of the running recording, or of the last one until the next Start: what the
  // device's lost frames are counted in.
  std::int32_t LostRate() const { return lostRate_; }
  // The format of the running take, or of the last one until the next Start.
  const TakeFormat& Format() const { return take_; }
  // The last block as the effects left it, shown by the display whether or not it is written;
  // a wide take's rounded to 16 bits and clipped at full scale.
  const std::vector<std::int16_t>& intSamples() const { return intSamples_; }
  // The same block at full scale +-1.0 whatever the take's depth (a 16-bit sample s is
  // s / 32768), interleaved in the take's channels: what the display draws.
  const std::vector<float>& DisplaySamples() const { return displaySamples_; }
  // The largest magnitude of each of the take's channels in that block, full scale 1.0; a float
  // take's may pass it.
  const std::vector<float>& ChannelPeaks() const { return channelPeaks_; }
  std::int32_t lngRecordedMs() const { return lngRecordedMs_; }
  std::int32_t lngBytesPerSec() const { return lngBytesPerSec_; }

  // Frames of the running recording, or of the last one until the next Start.
  std::int64_t FramesRecorded() const { return frameBytes_ > 0 ? bytesRecorded_ / frameBytes_ : 0; }

  // Why the choice's options cannot split a take into its file at its rate and channel count,
  // or "": a split time under one frame, or a split size below what a file of the name's type
  // needs for one captured block. Start refuses such a take with this warning.
  std::string SplitRefusal(const TakeChoice& choice) const;

  // What the running take, or the last one, does on its own.
  const TakeOptions& Options() const { return options_; }
  // The clock is read by the timer; without one a start or stop time is never reached.
  void UseClock(std::shared_ptr<platform::Clock> clock) { clock_ = std::move(clock); }

  // Where a running take stands between writing and waiting.
  enum class Phase { Writing, WaitingForStart, WaitingForSound };
  Phase CurrentPhase() const { return phase_; }
  // The number of the file being written when the take is split (1, 2...); 0 when it is in the
  // chosen file itself.
  int Part() const { return splitter_.Part(); }
  // The name of the file being written, or of the last one until the next Start; the encoder's
  // refusals name it.
  const std::string& PartFile() const { return splitter_.PartFile(); }
  // The first of the take's files: the chosen one, or its part 1 when the options split it.
  std::string FirstPartFile() const { return splitter_.FirstPartFile(); }
  // How many files the take wrote, or the last one until the next Start; a next file begun
  // but given no frame (the take's size reached where one file ended) is none.
  int FileCount() const { return splitter_.FileCount(); }
  // What all the take's files hold, headers included: of the running take, or as the last one
  // ended until the next Start.
  std::uint64_t TakeBytes() const { return splitter_.TakeBytes(state_ == RecordingState::Idle); }
  // Why the last take ended by itself ("Stopped after 00:10:00", "Stopped at 21:00:00",
  // "Stopped at 650 MB"), or "" after Stop, a warning or while one runs. A take that wrote no
  // frame, which leaves the file of its name as it was, says so: "Nothing was recorded", or
  // "Stopped after 01:00:00; nothing was recorded".
  const std::string& EndReason() const { return endReason_; }

private:
  std::optional<std::string> Open(const TakeChoice& choice);
  // The take's further inputs found and its format made from them; the refusal, or none.
  std::optional<std::string> FindFurtherInputs(const TakeChoice& choice);
  std::optional<std::string> StartCapture(const TakeFormat& first);
  void InputLost(const std::string& name);
  void EncoderRefused(EncoderRefusal cause);
  void LogLostFrames() const;
  void StopWith(std::string warning);
  std::string WithReason(const char* warning) const;
  void Enter(RecordingState state, const std::string& warning = {});
  void Unexpected(const char* input) const;
  void Impossible(const char* input) const;
  void CountBlock(std::int64_t bytes);
  void BeginTake(std::int32_t rate, std::int32_t channels, std::int64_t frameLimit);
  bool TimerAllows();
  // A captured block of either kind, through the chain and into the take.
  template <class Sample> void Arrived(std::span<Sample> block, std::int32_t lngLen);
  template <class Sample> void TakeBlock(std::span<const Sample> block);
  void Write(std::span<const std::byte> samples);
  bool MayReplaceEarlierParts(const std::string& fileName);
  void FinishedBy(std::string reason);
  std::int64_t ToFrames(double seconds) const;
  // How long that many frames of the capture last.
  platform::Clock::TimePoint::duration FramesDuration(std::int64_t frames) const;
  // A block of that many frames came: the take's capture start, as the clock now tells it.
  void Captured(std::int64_t frames);
  // A block while listening, lngLen bytes of it.
  void Listened(std::span<const std::byte> block, std::int32_t bytes);
  // Keeps the block as the display and the level readers see it.
  template <class Sample> void Show(std::span<const Sample> block);
  // The take's format for a choice: its rate and channels, the output's sample format.
  TakeFormat FormatOf(const TakeChoice& choice) const;
  // The capture's losses in the block of that many frames captured after capturedBefore.
  void MarkLosses(std::int64_t capturedBefore, std::int64_t blockFrames);
  // When the frame that many after the next one written was captured; none without a clock.
  std::optional<platform::Clock::TimePoint> NextFrameCaptured(std::int64_t after) const;

  WaveInRecorder& recorder_;
  TakeEncoder& encoder_;
  clsDSP& chain_;
  std::shared_ptr<platform::EventLog> eventLog_;
  StateHandler stateChanged_;
  std::function<bool(const std::string&)> mayReplace_;
  std::function<bool(const std::vector<std::string>&)> mayReplaceParts_;
  std::shared_ptr<platform::FileSystem> files_;
  std::function<SampleFormat()> captured_;

  RecordingState state_ = RecordingState::Idle;
  std::vector<std::int16_t> intSamples_ = std::vector<std::int16_t>(1024, 0);
  std::vector<float> displaySamples_ = std::vector<float>(1024, 0.0f);
  std::vector<float> channelPeaks_;
  std::int32_t lngRecordedMs_ = 0;
  std::int32_t lngBytesPerSec_ = 0;
  std::int32_t lostRate_ = 0;
  std::int64_t bytesRecorded_ = 0; // the length is derived from the total so it cannot drift
  std::int32_t frameBytes_ = 0;
  std::int64_t takeFrameLimit_ = 0; // the lower of the choice's and the options' duration
  std::shared_ptr<platform::Clock> clock_;
  // When the take's capture began as the last blocks tell it (the clock at a block's arrival less
  // the frames captured up to its end), the frames captured since, and of them those from the
  // next one written to the end of the block being written, pre-roll before it included: so
  // each file's first frame has the moment it was captured. Blocks come late, a server's in
  // bursts, never early: the earliest of the recent blocks' tells it best, and the recent ones
  // alone follow a device whose clock runs apart from the system's or that lost frames.
  static constexpr std::size_t kStartsKept = 64;
  std::array<platform::Clock::TimePoint, kStartsKept> starts_{};
  std::size_t startsKept_ = 0;
  std::int64_t framesCaptured_ = 0;
  std::int64_t framesToBlockEnd_ = 0;
  TakeOptions options_;
  Phase phase_ = Phase::Writing;
  SoundGate gate_;
  PreRoll preRoll_;
  std::int32_t channels_ = 0;
  TakeSplitter splitter_;
  TakeMarkers markers_;
  std::size_t lossesSeen_ = 0; // of the capture's losses, those marked
  // The listening between takes: its capture format, its ring, the frames captured since it
  // began, and whether the take's first block writes the ring first.
  bool listening_ = false;
  TakeFormat listened_;
  std::vector<std::int16_t> listenedPick_;
  PreRoll before_;
  std::int64_t listenedFrames_ = 0;
  bool writeListened_ = false;
  // The take's format, its channels picked from the device's, and the record of its blocks.
  TakeFormat take_;
  std::vector<std::int16_t> pick_;
  WaveFormat capture_;
  std::string endReason_;
  FurtherInputs further_;
  std::function<void(std::int32_t, std::int16_t)> followOutput_;
  std::unique_ptr<JoinedTake> joined_;
};

} // namespace corbelle
