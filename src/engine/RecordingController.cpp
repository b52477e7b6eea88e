#include "engine/RecordingController.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/SampleRate.h"
#include "common/WaveFormat.h"
#include "engine/PartName.h"
#include "engine/TakePlan.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace corbelle {

namespace {

constexpr char kOutputFileMissing[] = "Output file missing!";
constexpr char kNoDevice[] = "No device selected!";
constexpr char kEncoderInitFailed[] = "Could not init the encoder!";
constexpr char kStartFailed[] = "Could not start recording!";
constexpr char kStopFailed[] = "Could not stop recording!";
constexpr char kWriteError[] = "Write error (no disk space left?)!";
constexpr char kSizeLimit[] =
    "The WAV file has reached the largest size it can describe (4 GB); recording stopped!";
constexpr char kPartLimit[] =
    "A file of the split size cannot hold one captured block; recording stopped!";
constexpr char kConvertFailed[] =
    "Could not convert the audio into the output format; recording stopped!";
constexpr char kDeviceLost[] = "The recording device stopped delivering sound; recording stopped!";
constexpr char kNothingRecorded[] = "Nothing was recorded";
constexpr char kNothingRecordedTail[] = "nothing was recorded";

RecordingController::EncoderRefusal RefusalOf(std::int32_t result) {
  using Refusal = RecordingController::EncoderRefusal;
  switch (result) {
  case TakeEncoder::ENC_WRITEERROR:
    return Refusal::WriteError;
  case TakeEncoder::ENC_SIZELIMIT:
    return Refusal::SizeLimit;
  case TakeEncoder::ENC_PARTLIMIT:
    return Refusal::PartLimit;
  default:
    return Refusal::ConversionFailed;
  }
}

const char* RefusalWarning(RecordingController::EncoderRefusal cause) {
  switch (cause) {
  case RecordingController::EncoderRefusal::WriteError:
    return kWriteError;
  case RecordingController::EncoderRefusal::SizeLimit:
    return kSizeLimit;
  case RecordingController::EncoderRefusal::PartLimit:
    return kPartLimit;
  case RecordingController::EncoderRefusal::ConversionFailed:
    return kConvertFailed;
  }
  return kWriteError;
}

} // namespace

RecordingController::RecordingController(WaveInRecorder& recorder, TakeEncoder& encoder,
                                         clsDSP& chain,
                                         std::shared_ptr<platform::EventLog> eventLog)
    : recorder_(recorder), encoder_(encoder), chain_(chain), eventLog_(std::move(eventLog)),
      splitter_(encoder) {
  recorder_.OnGotData(
      [this](std::span<std::int16_t> buffer, std::int32_t& bytes) { BlockArrived(buffer, bytes); });
  recorder_.OnGotFloatData(
      [this](std::span<float> samples, std::int32_t& bytes) { BlockArrived(samples, bytes); });
  recorder_.OnDeviceFailed([this] { DeviceLost(); });
}

RecordingController::~RecordingController() {
  // The window is gone by now; the file is finished without telling anyone.
  stateChanged_ = nullptr;
  if (state_ == RecordingState::Recording) Stop();
  StopListening();
  recorder_.OnGotData(nullptr);
  recorder_.OnGotFloatData(nullptr);
  recorder_.OnDeviceFailed(nullptr);
}

void RecordingController::Start(const TakeChoice& choice) {
  switch (state_) {
  case RecordingState::Idle:
    break;
  case RecordingState::Starting:
  case RecordingState::Recording:
  case RecordingState::Stopping:
    Unexpected("Start");
    return;
  }
  Enter(RecordingState::Starting);
  options_ = choice.options;
  endReason_.clear();
  splitter_.Forget();
  const auto refusal = Open(choice);
  Enter(refusal ? RecordingState::Idle : RecordingState::Recording, refusal.value_or(""));
}

// Everything Start opens, in the window's order; nothing when all of it opened. On a failure
// whatever was opened is closed again and the warning comes back, empty when the user declined.
std::optional<std::string> RecordingController::Open(const TakeChoice& choice) {
  const std::string& fileName = choice.file;
  if (fileName.empty()) return kOutputFileMissing;
  if (!choice.device) return kNoDevice;
  // Checked before anything is created: an unusable rate would otherwise reach the effect
  // chain's setters after the file already exists.
  const auto rate = choice.rate;
  if (!rate || *rate < 1 || *rate > kMaxSampleRate) return kInvalidSampleRate;
  if (auto refusal = SplitRefusal(choice); !refusal.empty()) return refusal;
  // The take's first block replaces the file: the last take may be in it.
  if (mayReplace_ && !mayReplace_(fileName)) return std::string();
  if (!MayReplaceEarlierParts(fileName)) return std::string();
  take_ = FormatOf(choice);
  const TakeFormat first = take_;
  if (auto refusal = FindFurtherInputs(choice)) return refusal;
  pick_ = choice.pick;
  const WaveFormat capture = take_.Blocks();
  frameBytes_ = capture.blockAlign;
  capture_ = capture;
  BeginTake(*rate, capture.channels, choice.frameLimit);
  splitter_.Begin(options_, fileName, capture);
  markers_.Begin(files_, TakeMarkers::LabelFileName(fileName), *rate);
  // The joined float blocks of several inputs have the depth the inputs were captured at.
  encoder_.CapturedFormat(first.captured);
  if (encoder_.Encoder_EncoderInit(capture, splitter_.PartFile()) != TakeEncoder::ENC_OK) {
    // A format chosen for another rate is the one cause the user can mend; it is named.
    const std::string misfit = encoder_.Misfit(capture);
    return misfit.empty() ? WithReason(kEncoderInitFailed) : kEncoderInitFailed + (" " + misfit);
  }
  // Every recording starts with a cleared echo, a restarted sweep and cleared band filters.
  if (auto refusal = FollowFormat(*rate, static_cast<std::int16_t>(capture.channels));
      !refusal.empty()) {
    encoder_.Encoder_EncoderClose();
    return refusal;
  }
  bytesRecorded_ = 0;
  lostRate_ = *rate;
  // A capture that listens at the take's format goes on into the take.
  const bool listened = std::exchange(listening_, false);
  writeListened_ = listened && !joined_ && listened_ == take_ && listenedPick_ == pick_;
  if (writeListened_) return std::nullopt;
  // Listening at another format: the capture opens anew at the take's.
  if (listened) recorder_.StopRecord();
  return StartCapture(first);
}

std::optional<std::string> RecordingController::StartCapture(const TakeFormat& first) {
  if (!recorder_.StartRecord(first, pick_)) {
    // Nothing was written: the file of the name stays as it was.
    encoder_.Encoder_EncoderClose();
    const std::string& why = recorder_.StartFailure();
    return why.empty() ? std::string(kStartFailed) : kStartFailed + ("\n" + why);
  }
  if (!joined_) return std::nullopt;
  joined_->OnJoined([this](std::span<float> block) {
    Arrived(block, static_cast<std::int32_t>(block.size_bytes()));
  });
  joined_->OnLost([this](const std::string& name) { InputLost(name); });
  const std::string why = joined_->Start(first.rate, first.captured);
  if (why.empty()) return std::nullopt;
  recorder_.StopRecord();
  encoder_.Encoder_EncoderClose();
  return kStartFailed + ("\n" + why);
}

std::optional<std::string> RecordingController::FindFurtherInputs(const TakeChoice& choice) {
  joined_.reset();
  if (choice.also.empty()) return std::nullopt;
  if (!further_.recorders) return std::string(kStartFailed) + "\nThis program records one input.";
  joined_ = std::make_unique<JoinedTake>(recorder_, further_, choice);
  if (auto refusal = joined_->Find(); !refusal.empty()) {
    joined_.reset();
    return refusal;
  }
  take_ = {take_.rate, static_cast<std::int16_t>(joined_->Channels()), SampleFormat::F32};
  if (choice.formatFollowsCapture && followOutput_) followOutput_(take_.rate, take_.channels);
  return std::nullopt;
}

void RecordingController::InputLost(const std::string& name) {
  if (state_ != RecordingState::Recording) return;
  StopWith("The input \"" + name + "\" stopped delivering sound; recording stopped!");
}

// The parts of an earlier take beside a split take's would be listed with its own.
bool RecordingController::MayReplaceEarlierParts(const std::string& fileName) {
  splitter_.ReplaceAtFirstFrames(files_, {});
  if (!files_ || !options_.Splits()) return true;
  auto parts = EarlierParts(*files_, fileName);
  if (parts.empty()) return true;
  if (!mayReplaceParts_ || !mayReplaceParts_(parts)) return false;
  splitter_.ReplaceAtFirstFrames(files_, std::move(parts));
  return true;
}

// Either would end every file before its first frame: the take would make empty files without
// end, or refuse its first block.
std::string RecordingController::SplitRefusal(const TakeChoice& choice) const {
  if (!choice.rate) return {};
  const std::int32_t rate = *choice.rate;
  const TakeOptions& o = choice.options;
  char text[160];
  if (o.splitSeconds > 0 && std::llround(o.splitSeconds * rate) < 1) {
    std::snprintf(text, sizeof text, "A split every %g s is shorter than one frame at %d Hz.",
                  o.splitSeconds, rate);
    return text;
  }
  if (o.splitBytes == 0) return {};
  // A captured block holds the frames of a 16-bit block of the buffer's size, at any depth.
  const TakeFormat take = FormatOf(choice);
  const auto blockFrames = static_cast<std::uint64_t>(std::max(recorder_.BufferSize(), 0)) /
                           static_cast<std::uint64_t>(2 * std::max<std::int16_t>(take.channels, 1));
  const std::uint64_t smallest = encoder_.SmallestFile(
      choice.file, take.Blocks(),
      take.IsWide() ? blockFrames * static_cast<std::uint64_t>(take.BlockFrameBytes())
                    : static_cast<std::uint64_t>(std::max(recorder_.BufferSize(), 0)));
  if (o.splitBytes >= smallest) return {};
  return "A split every " + TakePlan::SizeText(o.splitBytes) + " is smaller than a file of one " +
         "captured block in this format (" + std::to_string(smallest) + " bytes).";
}

// The rate has been checked before it gets here, so the chain's refusal is not expected; if it
// comes, the chain keeps its last format and the caller hears why.
std::string RecordingController::FollowFormat(std::optional<std::int32_t> rate,
                                              std::int16_t channels) {
  try {
    if (rate) chain_.Setsamplerate(*rate);
    chain_.SetChannels(channels);
  } catch (const RaisedError& e) {
    return e.Description();
  }
  return {};
}

void RecordingController::Stop() {
  switch (state_) {
  case RecordingState::Recording:
    StopWith({});
    return;
  case RecordingState::Idle:
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Unexpected("Stop");
    return;
  }
}

namespace {

// A sample at full scale 1.0, and the 16-bit value the display's older readers see.
float FullScale(std::int16_t sample) { return static_cast<float>(sample) / 32768.0f; }
float FullScale(float sample) { return sample; }
std::int16_t Sixteen(std::int16_t sample) { return sample; }
std::int16_t Sixteen(float sample) {
  return static_cast<std::int16_t>(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L));
}

} // namespace

template <class Sample> void RecordingController::Show(std::span<const Sample> block) {
  intSamples_.resize(block.size());
  displaySamples_.resize(block.size());
  const std::size_t channels =
      std::max<std::size_t>(1, static_cast<std::size_t>(chain_.Channels()));
  channelPeaks_.assign(channels, 0.0f);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const float v = FullScale(block[i]);
    intSamples_[i] = Sixteen(block[i]);
    displaySamples_[i] = v;
    channelPeaks_[i % channels] = std::max(channelPeaks_[i % channels], std::abs(v));
  }
}

// The first input of a take of several goes to the joiner, whose blocks are the take's.
void RecordingController::BlockArrived(std::span<std::int16_t> intBuffer, std::int32_t lngLen) {
  if (joined_ && state_ == RecordingState::Recording)
    joined_->FirstBlock(std::span<const std::int16_t>(intBuffer).first(std::min(
        intBuffer.size(), static_cast<std::size_t>(std::max(lngLen, 0)) / sizeof(std::int16_t))));
  else
    Arrived(intBuffer, lngLen);
}

void RecordingController::BlockArrived(std::span<float> samples, std::int32_t lngLen) {
  if (joined_ && state_ == RecordingState::Recording)
    joined_->FirstBlock(std::span<const float>(samples).first(
        std::min(samples.size(), static_cast<std::size_t>(std::max(lngLen, 0)) / sizeof(float))));
  else
    Arrived(samples, lngLen);
}

template <class Sample>
void RecordingController::Arrived(std::span<Sample> block, std::int32_t lngLen) {
  // The chain works in the capture's own buffer, which goes back to the device only once this
  // returns. Every block is shown, so the display follows the effects even when nothing is
  // written.
  chain_.ProcessSamples(block);
  Show(std::span<const Sample>(block));
  switch (state_) {
  case RecordingState::Idle:
    if (listening_) Listened(std::as_bytes(block), lngLen);
    return;
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Unexpected("a block");
    return;
  case RecordingState::Recording:
    break;
  }
  // The driver never reports more than the buffer holds; never hand the encoder more than that.
  const auto capacity = static_cast<std::int64_t>(block.size_bytes());
  const auto bytes = std::clamp<std::int64_t>(lngLen, 0, capacity) / frameBytes_ * frameBytes_;
  const std::int64_t capturedBefore = framesCaptured_;
  Captured(bytes / frameBytes_);
  MarkLosses(capturedBefore, bytes / frameBytes_);
  if (!TimerAllows()) return;
  framesToBlockEnd_ = bytes / frameBytes_;
  // The seconds kept before Start come first, as captured.
  if (std::exchange(writeListened_, false) && phase_ == Phase::Writing) {
    framesToBlockEnd_ += static_cast<std::int64_t>(before_.Size()) / frameBytes_;
    before_.Drain([this](std::span<const std::byte> kept) { Write(kept); });
  }
  TakeBlock(
      std::span<const Sample>(block.data(), static_cast<std::size_t>(bytes) / sizeof(Sample)));
}

TakeFormat RecordingController::FormatOf(const TakeChoice& choice) const {
  return {choice.rate.value_or(0), choice.channels, captured_ ? captured_() : SampleFormat::S16};
}

// Everything a take does on its own starts afresh with each Start.
void RecordingController::BeginTake(std::int32_t rate, std::int32_t channels,
                                    std::int64_t frameLimit) {
  channels_ = channels;
  lngBytesPerSec_ = rate * frameBytes_;
  const std::int64_t duration = ToFrames(options_.stopAfterSeconds);
  frameLimit = std::max<std::int64_t>(frameLimit, 0);
  takeFrameLimit_ = frameLimit > 0 && duration > 0 ? std::min(frameLimit, duration)
                                                   : std::max(frameLimit, duration);
  startsKept_ = 0;
  // A take that goes on from the listening counts the capture's frames and losses from its start.
  const bool goesOn = listening_ && listened_ == take_ && listenedPick_ == pick_;
  framesCaptured_ = goesOn ? listenedFrames_ : 0;
  lossesSeen_ = goesOn ? recorder_.Losses().size() : 0;
  phase_ = options_.startAt       ? Phase::WaitingForStart
           : options_.thresholdDb ? Phase::WaitingForSound
                                  : Phase::Writing;
  if (options_.thresholdDb) gate_.Arm(*options_.thresholdDb, ToFrames(options_.holdSeconds));
  // The one allocation of the pre-roll, before the first block.
  preRoll_.Reserve(static_cast<std::size_t>(ToFrames(options_.preRollSeconds)) *
                   static_cast<std::size_t>(frameBytes_));
}

std::int64_t RecordingController::ToFrames(double seconds) const {
  if (!(seconds > 0) || frameBytes_ <= 0) return 0;
  return std::llround(seconds * lngBytesPerSec_ / static_cast<double>(frameBytes_));
}

platform::Clock::TimePoint::duration
RecordingController::FramesDuration(std::int64_t frames) const {
  const double rate = capture_.samplesPerSec > 0 ? capture_.samplesPerSec : 1;
  return std::chrono::duration_cast<platform::Clock::TimePoint::duration>(
      std::chrono::duration<double>(static_cast<double>(frames) / rate));
}

void RecordingController::Captured(std::int64_t frames) {
  framesCaptured_ += frames;
  if (!clock_) return;
  starts_[startsKept_ % kStartsKept] = clock_->Now() - FramesDuration(framesCaptured_);
  ++startsKept_;
}

std::optional<platform::Clock::TimePoint>
RecordingController::NextFrameCaptured(std::int64_t after) const {
  if (startsKept_ == 0) return std::nullopt;
  const auto kept =
      starts_.begin() + static_cast<std::ptrdiff_t>(std::min(startsKept_, kStartsKept));
  return *std::min_element(starts_.begin(), kept) +
         FramesDuration(framesCaptured_ - framesToBlockEnd_ + after);
}

bool RecordingController::Listen(const TakeChoice& choice, double seconds) {
  if (state_ != RecordingState::Idle) return false;
  StopListening();
  if (!choice.rate || *choice.rate < 1 || *choice.rate > kMaxSampleRate || !(seconds > 0))
    return false;
  const TakeFormat take = FormatOf(choice);
  // The effects run on what is heard, as they will in the take.
  if (!FollowFormat(*choice.rate, choice.channels).empty()) return false;
  before_.Reserve(static_cast<std::size_t>(std::llround(seconds * *choice.rate)) *
                  static_cast<std::size_t>(take.BlockFrameBytes()));
  before_.Clear();
  listenedFrames_ = 0;
  if (!recorder_.StartRecord(take, choice.pick)) return false;
  listened_ = take;
  listenedPick_ = choice.pick;
  listening_ = true;
  return true;
}

void RecordingController::StopListening() {
  if (!std::exchange(listening_, false)) return;
  recorder_.StopRecord();
  before_.Clear();
}

void RecordingController::Listened(std::span<const std::byte> block, std::int32_t bytes) {
  const std::int64_t frameBytes = listened_.BlockFrameBytes();
  const auto whole = std::clamp<std::int64_t>(bytes, 0, static_cast<std::int64_t>(block.size())) /
                     frameBytes * frameBytes;
  before_.Push(block.first(static_cast<std::size_t>(whole)));
  listenedFrames_ += whole / frameBytes;
}

bool RecordingController::AddMarker(const std::string& text) {
  if (state_ != RecordingState::Recording) return false;
  const auto& marker = markers_.AddMarker(FramesRecorded(), text);
  splitter_.Mark({marker.frame, marker.text});
  return true;
}

// A loss at a capture frame not yet delivered is marked with the block that reaches it. The
// frames the take has are those of the blocks written, so the marker lands in the block's place
// in the take.
void RecordingController::MarkLosses(std::int64_t capturedBefore, std::int64_t blockFrames) {
  const auto losses = recorder_.Losses();
  for (; lossesSeen_ < losses.size(); ++lossesSeen_) {
    const platform::FrameLoss& loss = losses[lossesSeen_];
    const auto at = static_cast<std::int64_t>(loss.atFrame);
    if (at > capturedBefore + blockFrames) return;
    const std::int64_t into = std::clamp<std::int64_t>(at - capturedBefore, 0, blockFrames);
    const auto& marker = markers_.AddDropout(FramesRecorded() + into, loss.frames);
    splitter_.Mark({marker.frame, marker.text});
  }
}

// False while the take waits for its start time, or once the stop time has come (the take is
// stopped then).
bool RecordingController::TimerAllows() {
  if (!clock_) return !options_.startAt;
  const auto now = clock_->Now();
  if (options_.stopAt && now >= *options_.stopAt) {
    FinishedBy("Stopped at " + TakePlan::TimeOfDayText(*options_.stopAt));
    return false;
  }
  if (phase_ != Phase::WaitingForStart) return true;
  if (now < *options_.startAt) return false;
  phase_ = options_.thresholdDb ? Phase::WaitingForSound : Phase::Writing;
  return true;
}

// The block as the sound gate lets it into the take: a pause keeps it as pre-roll, a resume
// writes the pre-roll before it.
template <class Sample> void RecordingController::TakeBlock(std::span<const Sample> block) {
  const auto bytes = std::as_bytes(block);
  if (!options_.thresholdDb) {
    Write(bytes);
    return;
  }
  switch (gate_.Next(block, channels_)) {
  case SoundGate::Step::Resume:
    phase_ = Phase::Writing;
    framesToBlockEnd_ += static_cast<std::int64_t>(preRoll_.Size()) / frameBytes_;
    preRoll_.Drain([this](std::span<const std::byte> kept) { Write(kept); });
    Write(bytes);
    return;
  case SoundGate::Step::Write:
    Write(bytes);
    return;
  case SoundGate::Step::Pause:
    phase_ = Phase::WaitingForSound;
    splitter_.Paused();
    // The pre-roll was written at the resume, so it holds nothing of what was written.
    preRoll_.Push(bytes);
    return;
  case SoundGate::Step::Skip:
    preRoll_.Push(bytes);
    return;
  }
}

// Writes whole frames into the take's files, cut at the frame limit; the splitter goes on in the
// next file at every split.
void RecordingController::Write(std::span<const std::byte> samples) {
  // The pre-roll's write may have ended the take before its block's.
  if (state_ != RecordingState::Recording) return;
  const std::int64_t room =
      takeFrameLimit_ > 0 ? takeFrameLimit_ - FramesRecorded() : TakeSplitter::kNoLimit;
  const auto written =
      splitter_.Write(samples, room, FramesRecorded() == 0, [this](std::int64_t before) {
        if (const auto moment = NextFrameCaptured(before)) encoder_.CapturedAt(*moment);
      });
  CountBlock(written.frames * frameBytes_);
  framesToBlockEnd_ -= written.frames;
  switch (written.stop) {
  case TakeSplitter::Stop::None:
    break;
  case TakeSplitter::Stop::TakeSize:
    FinishedBy("Stopped at " + TakePlan::SizeText(options_.maxBytes));
    return;
  case TakeSplitter::Stop::NextFileFailed:
    // The last file or the new one failed; the stop finishes whichever is still open.
    StopWith(WithReason(kWriteError));
    return;
  case TakeSplitter::Stop::Refused:
    EncoderRefused(RefusalOf(written.result));
    return;
  }
  if (takeFrameLimit_ > 0 && FramesRecorded() >= takeFrameLimit_)
    FinishedBy("Stopped after " +
               TakePlan::DurationText(static_cast<double>(takeFrameLimit_) /
                                      static_cast<double>(capture_.samplesPerSec)));
}

// A stop by the timer or a limit is a normal stop; the front end shows why it came.
void RecordingController::FinishedBy(std::string reason) {
  endReason_ = std::move(reason);
  StopWith({});
}

void RecordingController::DeviceLost() {
  switch (state_) {
  case RecordingState::Recording:
    if (joined_)
      InputLost(joined_->Names().front());
    else
      StopWith(kDeviceLost);
    return;
  case RecordingState::Idle:
    // The listening's device is gone: there is nothing to keep.
    if (listening_) {
      StopListening();
      return;
    }
    Unexpected("a lost device");
    return;
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Unexpected("a lost device");
    return;
  }
}

// Only a recording writes, so the encoder's refusals arrive in no other state. A codec that
// fails would otherwise drop the block and let the recording run on silently.
void RecordingController::EncoderRefused(EncoderRefusal cause) {
  switch (state_) {
  case RecordingState::Recording:
    StopWith(WithReason(RefusalWarning(cause)));
    return;
  case RecordingState::Idle:
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Impossible("a refusal of the encoder");
    return;
  }
}

// The one stop sequence: the capture is stopped and the file finished before the window renders
// the idle state, so no block is written while a warning box is open. A warning that caused the
// stop is worth more than a file left incomplete at the close, and that more than a failed stop.
void RecordingController::StopWith(std::string warning) {
  Enter(RecordingState::Stopping);
  const bool stopped = recorder_.StopRecord();
  listening_ = false;
  if (joined_) {
    joined_->Stop();
    if (eventLog_ && !joined_->Statement().empty())
      eventLog_->LogError("Recording: " + joined_->Statement());
  }
  LogLostFrames();
  // Those dropped since the last block written end the last file.
  splitter_.MarkRest();
  const bool open = encoder_.IsOpen();
  const bool closed = !open || encoder_.Encoder_EncoderClose() == TakeEncoder::ENC_OK;
  splitter_.Ended(open);
  if (warning.empty() && !closed) warning = WithReason(kWriteError);
  if (warning.empty() && !stopped) warning = kStopFailed;
  // A take with no frame made no file; the one of the name, if any, is as it was.
  if (FramesRecorded() == 0)
    endReason_ = endReason_.empty() ? kNothingRecorded : endReason_ + "; " + kNothingRecordedTail;
  // The frames recorded stay readable until the next Start; the shown length goes back to 0.
  lngRecordedMs_ = 0;
  lngBytesPerSec_ = 0;
  markers_.End();
  Enter(RecordingState::Idle, warning);
}

// The warning, and on a line of its own the file and the system's reason when the encoder's
// last failure had one ("Read-only file system"), so the user knows what to change.
std::string RecordingController::WithReason(const char* warning) const {
  const std::string& reason = encoder_.LastReason();
  if (reason.empty()) return warning;
  std::string text = warning;
  text += '\n';
  text += splitter_.PartFile() + ": " + reason;
  return text;
}

void RecordingController::Enter(RecordingState state, const std::string& warning) {
  state_ = state;
  if (stateChanged_) stateChanged_(state, warning);
}

// The window shows a loss only while it is looked at; the log keeps it.
void RecordingController::LogLostFrames() const {
  const std::uint64_t lost = recorder_.FramesLost();
  if (lost == 0 || lostRate_ <= 0 || !eventLog_) return;
  char seconds[32];
  // to_chars ignores the locale, which the GUI library sets from the environment.
  const auto end =
      std::to_chars(seconds, seconds + sizeof seconds, static_cast<double>(lost) / lostRate_,
                    std::chars_format::fixed, 3);
  eventLog_->LogError("Recording: " + std::to_string(lost) + " frames (" +
                      std::string(seconds, end.ptr) + " s) were lost to capture overruns");
}

void RecordingController::Unexpected(const char* input) const {
  if (eventLog_)
    eventLog_->LogError(std::string("Recording: ") + input + " while " +
                        RecordingStateName(state_) + " was ignored");
}

void RecordingController::Impossible(const char* input) const {
  assert(!"an input that no state sends arrived");
  Unexpected(input);
}

void RecordingController::CountBlock(std::int64_t bytes) {
  if (lngBytesPerSec_ <= 0) return;
  bytesRecorded_ += bytes;
  lngRecordedMs_ = RoundToInt32(static_cast<double>(bytesRecorded_) / lngBytesPerSec_ * 1000.0);
}

} // namespace corbelle
