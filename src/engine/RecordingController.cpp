#include "app/RecordingController.h"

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

} // namespace

RecordingController::RecordingController(std::unique_ptr<WaveInRecorder> recorder,
                                         std::unique_ptr<EncoderWAV> encoder,
                                         std::shared_ptr<platform::EventLog> eventLog)
    : recorder_(std::move(recorder)), encoder_(std::move(encoder)), eventLog_(std::move(eventLog)) {
  recorder_->OnGotData(
      [this](std::span<std::int16_t> buffer, std::int32_t& bytes) { BlockArrived(buffer, bytes); });
  recorder_->OnDeviceFailed([this] { DeviceLost(); });
}

RecordingController::~RecordingController() {
  // The window is gone by now; the file is finished without telling anyone.
  stateChanged_ = nullptr;
  if (state_ == RecordingState::Recording) Stop();
}

std::optional<std::int32_t> RecordingController::ParseRate(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  std::int64_t value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > kMaxSampleRate) return std::nullopt;
  return static_cast<std::int32_t>(value);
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
  const auto rate = ParseRate(rateText);
  if (!rate) return kInvalidRate;
  // Opening the file empties it: the last take may be in it.
  if (mayReplace_ && !mayReplace_(fileName)) return std::string();
  const auto channels = static_cast<std::int16_t>(stereo ? 2 : 1);
  lngBytesPerSec_ = static_cast<std::int32_t>(
      WaveFormat::MakePcm(static_cast<std::uint32_t>(*rate), static_cast<std::uint16_t>(channels),
                          kCaptureBits)
          .avgBytesPerSec);
  if (encoder_->Encoder_EncoderInit(*rate, channels, fileName) != EncoderWAV::ENC_OK)
    return kEncoderInitFailed;
  if (starting_) starting_(*rate, channels);
  bytesRecorded_ = 0;
  lostRate_ = *rate;
  if (!recorder_->StartRecord(*rate, channels)) {
    // Finish the file now so it is a valid, empty WAV rather than a zero header left open.
    encoder_->Encoder_EncoderClose();
    return kStartFailed;
  }
  return std::nullopt;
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
  // Every block is shown, so the display follows the effects even when nothing is written.
  intSamples_.assign(intBuffer.begin(), intBuffer.end());
  if (process_) process_(intSamples_);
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
  // The driver never reports more than the buffer holds; never hand the encoder more than we
  // copied.
  const auto capacity = static_cast<std::int64_t>(intSamples_.size() * sizeof(std::int16_t));
  const auto bytes = static_cast<std::int32_t>(std::clamp<std::int64_t>(lngLen, 0, capacity));
  CountBlock(bytes);
  EncodeBlock(bytes);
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

// Only a recording writes, so the encoder's refusals arrive in no other state.
void RecordingController::WriteError() {
  switch (state_) {
  case RecordingState::Recording:
    StopWith(kWriteError);
    return;
  case RecordingState::Idle:
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Impossible("a write error");
    return;
  }
}

// A codec that fails would otherwise drop the block and let the recording run on silently.
void RecordingController::ConversionFailed() {
  switch (state_) {
  case RecordingState::Recording:
    StopWith(kConvertFailed);
    return;
  case RecordingState::Idle:
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Impossible("a failed conversion");
    return;
  }
}

void RecordingController::SizeLimitReached() {
  switch (state_) {
  case RecordingState::Recording:
    StopWith(kSizeLimit);
    return;
  case RecordingState::Idle:
  case RecordingState::Starting:
  case RecordingState::Stopping:
    Impossible("the size limit");
    return;
  }
}

// The one stop sequence: the capture is stopped and the file finished before the window renders
// the idle state, so no block is written while a warning box is open. A warning that caused the
// stop is worth more than a file left incomplete at the close, and that more than a failed stop.
void RecordingController::StopWith(std::string warning) {
  Enter(RecordingState::Stopping);
  const bool stopped = recorder_->StopRecord();
  LogLostFrames();
  const bool closed = encoder_->Encoder_EncoderClose() == EncoderWAV::ENC_OK;
  if (warning.empty() && !closed) warning = kWriteError;
  if (warning.empty() && !stopped) warning = kStopFailed;
  lngRecordedMs_ = 0;
  lngBytesPerSec_ = 0;
  bytesRecorded_ = 0;
  Enter(RecordingState::Idle, warning);
}

void RecordingController::Enter(RecordingState state, const std::string& warning) {
  state_ = state;
  if (stateChanged_) stateChanged_(state, warning);
}

// The window shows a loss only while it is looked at; the log keeps it.
void RecordingController::LogLostFrames() const {
  const std::uint64_t lost = recorder_->FramesLost();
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

void RecordingController::EncodeBlock(std::int32_t bytes) {
  std::int32_t used = 0;
  switch (encoder_->Encoder_Encode(intSamples_.data(), bytes, used)) {
  case EncoderWAV::ENC_WRITEERROR:
    WriteError();
    return;
  case EncoderWAV::ENC_SIZELIMIT:
    SizeLimitReached();
    return;
  case EncoderWAV::ENC_CONVERTFAILED:
    ConversionFailed();
    return;
  default:
    return; // the count of bytes used is ignored: the encoder keeps what it did not use
  }
}

std::vector<std::string> RecordingController::DeviceNames() const {
  std::vector<std::string> names;
  const std::int32_t count = recorder_->DeviceCount();
  for (std::int32_t i = 0; i < count; ++i)
    names.push_back(recorder_->DeviceName(i));
  return names;
}

bool RecordingController::SelectDevice(std::int32_t index) {
  return recorder_->SelectDevice(index);
}

} // namespace corbelle
