#pragma once

#include "capture/WaveInRecorder.h"
#include "encoder/EncoderWAV.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// The recording state of the main window, apart from the widgets that show it: the capture
// engine, the encoder, the sample array the display reads, and the recorded length. Every
// refusal comes back as the warning text the window shows.
class RecordingController {
public:
  static constexpr std::int32_t kMaxRate = 96000;

  RecordingController(std::unique_ptr<WaveInRecorder> recorder,
                      std::unique_ptr<EncoderWAV> encoder);
  ~RecordingController();

  // Runs after each block has been copied into the sample array and before it is counted and
  // written; the effect chain processes it in place here.
  void OnBlock(std::function<void(std::span<std::int16_t>)> process) {
    process_ = std::move(process);
  }
  // Runs when a block's write ends the recording (write error, size limit), after the stop and
  // before the warning is shown, so the window can show the idle state first.
  void OnStoppedByError(std::function<void(const std::string& warning)> handler) {
    stoppedByError_ = std::move(handler);
  }
  // Runs between the encoder's opening and the capture's start with the new rate and channels.
  void OnStarting(std::function<void(std::int32_t rate, std::int16_t channels)> handler) {
    starting_ = std::move(handler);
  }

  // A rate text is a whole number from 1 to 96000, nothing else.
  static std::optional<std::int32_t> ParseRate(const std::string& text);

  // Start in the window's order of checks; the empty text when recording runs.
  std::string Start(const std::string& fileName, bool deviceSelected, const std::string& rateText,
                    bool stereo);
  // The stop sequence; the warning of a failed stop, or the empty text.
  std::string Stop();

  bool IsRecording() const { return recorder_->IsRecording(); }
  WaveInRecorder& Recorder() { return *recorder_; }
  EncoderWAV& Encoder() { return *encoder_; }

  const std::vector<std::int16_t>& intSamples() const { return intSamples_; }
  std::int32_t lngRecordedMs() const { return lngRecordedMs_; }
  std::int32_t lngBytesPerSec() const { return lngBytesPerSec_; }

private:
  void GotData(std::span<std::int16_t> intBuffer, std::int32_t& lngLen);
  void CountBlock(std::int32_t bytes);
  void EncodeBlock(std::int32_t bytes);
  void StopOnError(const std::string& warning);

  std::unique_ptr<WaveInRecorder> recorder_;
  std::unique_ptr<EncoderWAV> encoder_;
  std::function<void(std::span<std::int16_t>)> process_;
  std::function<void(const std::string&)> stoppedByError_;
  std::function<void(std::int32_t, std::int16_t)> starting_;

  std::vector<std::int16_t> intSamples_ = std::vector<std::int16_t>(1024, 0);
  std::int32_t lngRecordedMs_ = 0;
  std::int32_t lngBytesPerSec_ = 0;
  std::int64_t bytesRecorded_ = 0; // the length is derived from the total so it cannot drift
};

} // namespace corbelle
