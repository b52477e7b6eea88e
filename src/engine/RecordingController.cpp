#include "engine/RecordingController.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/SampleRate.h"
#include "common/WaveFormat.h"

#include <algorithm>
#include <cassert>
#include <charconv>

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
constexpr char kConvertFailed[] =
    "Could not convert the audio into the output format; recording stopped!";
constexpr char kDeviceLost[] = "The recording device stopped delivering sound; recording stopped!";

constexpr std::uint16_t kCaptureBits = 16;

const char* RefusalWarning(RecordingController::EncoderRefusal cause) {
  switch (cause) {
  case RecordingController::EncoderRefusal::WriteError:
    return kWriteError;
  case RecordingController::EncoderRefusal::SizeLimit:
    return kSizeLimit;
  case RecordingController::EncoderRefusal::ConversionFailed:
    return kConvertFailed;
  }
  return kWriteError;
}

} // namespace

RecordingController::RecordingController(WaveInRecorder& recorder, TakeEncoder& encoder,
                                         clsDSP& chain,
                                         std::shared_ptr<platform::EventLog> eventLog)
    : recorder_(recorder), encoder_(encoder), chain_(chain), eventLog_(std::move(eventLog)) {
  recorder_.OnGotData(
      [this](std::span<std::int16_t> buffer, std::int32_t& bytes) { BlockArrived(buffer, bytes); });
  recorder_.OnDeviceFailed([this] { DeviceLost(); });
}

RecordingController::~RecordingController() {
  // The window is gone by now; the file is finished without telling anyone.
  stateChanged_ = nullptr;
  if (state_ == RecordingState::Recording) Stop();
  recorder_.OnGotData(nullptr);
  recorder_.OnDeviceFailed(nullptr);
}

void RecordingController::Start(const std::string& fileName, bool deviceSelected,
                                const std::string& rateText, bool stereo) {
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
  const auto refusal = Open(fileName, deviceSelected, rateText, stereo);
  Enter(refusal ? RecordingState::Idle : RecordingState::Recording, refusal.value_or(""));
}

// Everything Start opens, in the window's order; nothing when all of it opened. On a failure
// whatever was opened is closed again and the warning comes back, empty when the user declined.
std::optional<std::string> RecordingController::Open(const std::string& fileName,
                                                     bool deviceSelected,
                                                     const std::string& rateText, bool stereo) {
  if (fileName.empty()) return kOutputFileMissing;
  if (!deviceSelected) return kNoDevice;
  // Checked before anything is created: an unusable rate would otherwise reach the effect
  // chain's setters after the file already exists.
  const auto rate = ParseSampleRate(rateText);
  if (!rate) return kInvalidSampleRate;
  // Opening the file empties it: the last take may be in it.
  if (mayReplace_ && !mayReplace_(fileName)) return std::string();
  const WaveFormat capture =
      WaveFormat::MakePcm(static_cast<std::uint32_t>(*rate), stereo ? 2 : 1, kCaptureBits);
  lngBytesPerSec_ = static_cast<std::int32_t>(capture.avgBytesPerSec);
  fileName_ = fileName;
  if (encoder_.Encoder_EncoderInit(capture, fileName) != TakeEncoder::ENC_OK) {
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
  frameBytes_ = capture.blockAlign;
  lostRate_ = *rate;
  if (!recorder_.StartRecord(capture)) {
    // Finish the file now so it is a valid, empty WAV rather than a zero header left open.
    encoder_.Encoder_EncoderClose();
    return kStartFailed;
  }
  return std::nullopt;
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

void RecordingController::BlockArrived(std::span<std::int16_t> intBuffer, std::int32_t lngLen) {
  // The chain works in the capture's own buffer, which goes back to the device only once this
  // returns. Every block is shown, so the display follows the effects even when nothing is
  // written.
  chain_.ProcessSamples(intBuffer);
  intSamples_.assign(intBuffer.begin(), intBuffer.end());
  switch (state_) {
  case RecordingState::Idle:
    return;
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Unexpected("a block");
    return;
  case RecordingState::Recording:
    break;
  }
  // The driver never reports more than the buffer holds; never hand the encoder more than that.
  const auto capacity = static_cast<std::int64_t>(intBuffer.size_bytes());
  const auto bytes =
      BytesBelowLimit(static_cast<std::int32_t>(std::clamp<std::int64_t>(lngLen, 0, capacity)));
  CountBlock(bytes);
  EncodeBlock(intBuffer, bytes);
  if (state_ == RecordingState::Recording && frameLimit_ > 0 &&
      bytesRecorded_ >= frameLimit_ * frameBytes_)
    StopWith({});
}

// The part of a block that the frame limit lets into the file: whole frames up to the limit.
std::int32_t RecordingController::BytesBelowLimit(std::int32_t bytes) const {
  if (frameLimit_ <= 0) return bytes;
  const std::int64_t left = frameLimit_ * frameBytes_ - bytesRecorded_;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, bytes));
}

void RecordingController::DeviceLost() {
  switch (state_) {
  case RecordingState::Recording:
    StopWith(kDeviceLost);
    return;
  case RecordingState::Idle:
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
  LogLostFrames();
  const bool closed = encoder_.Encoder_EncoderClose() == TakeEncoder::ENC_OK;
  if (warning.empty() && !closed) warning = WithReason(kWriteError);
  if (warning.empty() && !stopped) warning = kStopFailed;
  // The frames recorded stay readable until the next Start; the shown length goes back to 0.
  lngRecordedMs_ = 0;
  lngBytesPerSec_ = 0;
  Enter(RecordingState::Idle, warning);
}

// The warning, and on a line of its own the file and the system's reason when the encoder's
// last failure had one ("Read-only file system"), so the user knows what to change.
std::string RecordingController::WithReason(const char* warning) const {
  const std::string& reason = encoder_.LastReason();
  if (reason.empty()) return warning;
  std::string text = warning;
  text += '\n';
  text += fileName_ + ": " + reason;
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

void RecordingController::CountBlock(std::int32_t bytes) {
  if (lngBytesPerSec_ <= 0) return;
  bytesRecorded_ += bytes;
  lngRecordedMs_ = RoundToInt32(static_cast<double>(bytesRecorded_) / lngBytesPerSec_ * 1000.0);
}

void RecordingController::EncodeBlock(std::span<const std::int16_t> block, std::int32_t bytes) {
  std::int32_t used = 0;
  switch (encoder_.Encoder_Encode(block.data(), bytes, used)) {
  case TakeEncoder::ENC_WRITEERROR:
    EncoderRefused(EncoderRefusal::WriteError);
    return;
  case TakeEncoder::ENC_SIZELIMIT:
    EncoderRefused(EncoderRefusal::SizeLimit);
    return;
  case TakeEncoder::ENC_CONVERTFAILED:
    EncoderRefused(EncoderRefusal::ConversionFailed);
    return;
  default:
    return; // the count of bytes used is ignored: the encoder keeps what it did not use
  }
}

} // namespace corbelle
