/*
 * Runs a recording from the checks in Start to the closed WAV file. Start opens the encoder and
 * then the capture; after that the recorder calls GotData, which copies a block, lets the effect
 * chain change it, counts it and encodes it. A write error or the size limit ends the recording
 * from inside that callback, through the same Stop the window calls.
 */
#include "app/RecordingController.h"

#include "common/Rounding.h"

#include <algorithm>
#include <charconv>

namespace corbelle {

namespace {

constexpr char kOutputFileMissing[] = "Output file missing!";
constexpr char kNoDevice[] = "No device selected!";
constexpr char kInvalidRate[] = "Invalid sample rate!";
constexpr char kEncoderInitFailed[] = "Could not init the encoder!";
constexpr char kStartFailed[] = "Could not start recording!";
constexpr char kStopFailed[] = "Could not stop recording!";
constexpr char kWriteError[] = "Write error (no disk space left?)!";
constexpr char kSizeLimit[] =
    "The WAV file has reached the largest size it can describe (4 GB); recording stopped!";

} // namespace

RecordingController::RecordingController(std::unique_ptr<WaveInRecorder> recorder,
                                         std::unique_ptr<EncoderWAV> encoder)
    : recorder_(std::move(recorder)), encoder_(std::move(encoder)) {
  // The lambda holds a bare this, so the recorder must not call it once the controller is gone;
  // the destructor therefore stops a running recording first.
  recorder_->OnGotData(
      [this](std::span<std::int16_t> buffer, std::int32_t& bytes) { GotData(buffer, bytes); });
}

RecordingController::~RecordingController() {
  if (IsRecording()) Stop();
}

std::optional<std::int32_t> RecordingController::ParseRate(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  std::int64_t value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // Only outer spaces are trimmed: " 44100 " passes, while "44100Hz" leaves ptr short of end and
  // "+8000" fails because from_chars takes no plus sign.
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || value < 1 || value > kMaxRate) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string RecordingController::Start(const std::string& fileName, bool deviceSelected,
                                       const std::string& rateText, bool stereo) {
  if (fileName.empty()) return kOutputFileMissing;
  if (!deviceSelected) return kNoDevice;
  // Checked before anything is created: an unusable rate would otherwise reach the effect
  // chain's setters after the file already exists.
  const auto rate = ParseRate(rateText);
  if (!rate) return kInvalidRate;
  const auto channels = static_cast<std::int16_t>(stereo ? 2 : 1);
  // Samples are 16 bits, so a frame is 2 bytes in mono and 4 in stereo: 44100 Hz stereo gives
  // 176400 bytes per second.
  lngBytesPerSec_ = *rate * (stereo ? 4 : 2);
  if (encoder_->Encoder_EncoderInit(*rate, channels, fileName) != EncoderWAV::ENC_OK)
    return kEncoderInitFailed;
  if (starting_) starting_(*rate, channels);
  bytesRecorded_ = 0;
  if (!recorder_->StartRecord(*rate, channels)) {
    // Finish the file now so it is a valid, empty WAV rather than a zero header left open.
    encoder_->Encoder_EncoderClose();
    return kStartFailed;
  }
  return {};
}

std::string RecordingController::Stop() {
  // The capture stops before the file is closed, so that no block is sent to a closed encoder. A
  // failed stop still closes the file and clears the counters; only the returned text differs.
  const bool stopped = recorder_->StopRecord();
  encoder_->Encoder_EncoderClose();
  lngRecordedMs_ = 0;
  lngBytesPerSec_ = 0;
  bytesRecorded_ = 0;
  return stopped ? std::string() : std::string(kStopFailed);
}

void RecordingController::GotData(std::span<std::int16_t> intBuffer, std::int32_t& lngLen) {
  intSamples_.assign(intBuffer.begin(), intBuffer.end());
  if (process_) process_(intSamples_);
  // Blocks that arrive while nothing is recording are still copied and processed for the display,
  // but neither counted nor written.
  if (!IsRecording()) return;
  // The driver never reports more than the buffer holds; never hand the encoder more than we
  // copied.
  const auto capacity = static_cast<std::int64_t>(intSamples_.size() * sizeof(std::int16_t));
  const auto bytes = static_cast<std::int32_t>(std::clamp<std::int64_t>(lngLen, 0, capacity));
  CountBlock(bytes);
  EncodeBlock(bytes);
}

void RecordingController::CountBlock(std::int32_t bytes) {
  if (lngBytesPerSec_ <= 0) return;
  bytesRecorded_ += bytes;
  // At 176400 bytes per second, a total of 88200 bytes gives 500 ms. The cast keeps the fraction
  // that integer division would lose.
  lngRecordedMs_ = RoundToInt32(static_cast<double>(bytesRecorded_) / lngBytesPerSec_ * 1000.0);
}

void RecordingController::EncodeBlock(std::int32_t bytes) {
  std::int32_t used = 0;
  const auto result = encoder_->Encoder_Encode(intSamples_.data(), bytes, used);
  if (result == EncoderWAV::ENC_WRITEERROR)
    StopOnError(kWriteError);
  else if (result == EncoderWAV::ENC_SIZELIMIT)
    StopOnError(kSizeLimit);
}

void RecordingController::StopOnError(const std::string& warning) {
  // Stop clears the recorded length, so the handler already sees 0; it gets the reason for the
  // stop, not Stop's own result.
  Stop();
  if (stoppedByError_) stoppedByError_(warning);
}

} // namespace corbelle
