#pragma once

#include "app/RecordingState.h"
#include "capture/WaveInRecorder.h"
#include "encoder/EncoderWAV.h"
#include "platform/eventlog/EventLog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// The one owner of the recording's state. It takes the user's inputs (Start, Stop) and the
// engine's (a block arrived, a write error, the size limit, a lost device), drives the capture
// engine and the encoder, and answers only through OnStateChanged: the state the window renders
// and the warning it shows, if any. Every stop, whatever its cause, takes the same road through
// Stopping, so the file is always finished before the window hears of it.
//
// Inputs arriving in a state that does not expect them (a click while a modal box opened during
// Start keeps the message loop running, a block after the device stopped) change nothing and
// leave a line naming the state in the event log.
class RecordingController {
public:
  using StateHandler = std::function<void(RecordingState state, const std::string& warning)>;

  RecordingController(std::unique_ptr<WaveInRecorder> recorder, std::unique_ptr<EncoderWAV> encoder,
                      std::shared_ptr<platform::EventLog> eventLog);
  ~RecordingController();
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // Runs on every change of state, and once more with the state unchanged when a Start is
  // refused before anything was opened. The warning is empty when there is nothing to tell.
  void OnStateChanged(StateHandler handler) { stateChanged_ = std::move(handler); }
  // Runs after each block has been copied into the sample array and before it is counted and
  // written; the effect chain processes it in place here.
  void OnBlock(std::function<void(std::span<std::int16_t>)> process) {
    process_ = std::move(process);
  }
  // Runs between the encoder's opening and the capture's start with the new rate and channels.
  void OnStarting(std::function<void(std::int32_t rate, std::int16_t channels)> handler) {
    starting_ = std::move(handler);
  }
  // Asked by Start once the choices are checked and before the file is opened for writing;
  // false leaves everything as it was, with no warning.
  void OnMayReplace(std::function<bool(const std::string& fileName)> handler) {
    mayReplace_ = std::move(handler);
  }

  // A rate text is a whole number from 1 to the highest rate, nothing else.
  static std::optional<std::int32_t> ParseRate(const std::string& text);
  // The warning for a rate text that ParseRate refuses.
  static constexpr char kInvalidRate[] = "Invalid sample rate!";

  // User inputs. Start checks in the window's order: file, device, rate.
  void Start(const std::string& fileName, bool deviceSelected, const std::string& rateText,
             bool stereo);
  void Stop();

  // Engine inputs. The capture engine's blocks arrive here; a device that fails for good while
  // recording is reported through DeviceLost.
  void BlockArrived(std::span<std::int16_t> intBuffer, std::int32_t lngLen);
  void DeviceLost();

  RecordingState State() const { return state_; }
  bool IsRecording() const { return state_ == RecordingState::Recording; }

  // What the window shows of the capture engine and the encoder.
  std::vector<std::string> DeviceNames() const;
  bool SelectDevice(std::int32_t index);
  std::int32_t SelectedDevice() const { return recorder_->SelectedDevice(); }
  // The capture engine's device, line and volume choices, which the input controls make
  // directly: they reach the mixer and never the running capture.
  WaveInRecorder& Input() { return *recorder_; }
  std::string FileExtension() const { return encoder_->Encoder_Extension(); }
  std::string FileDescription() const { return encoder_->Encoder_Description(); }
  // The format box's text, tag and description: "PCM - 44.1 kHz 16 Bit Stereo".
  std::string FormatText() const { return encoder_->FormatTag() + " - " + encoder_->FormatID(); }
  // The encoder's format chooser for 16-bit PCM of rate and channels; a cancel keeps the format.
  std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, std::uintptr_t owner,
                            const std::string& title) {
    return encoder_->SelectFormat(rate, channels, owner, title);
  }
  // The size of the file being written, as the encoder has written it.
  std::uint64_t FileBytes() const { return encoder_->FileBytes(); }
  // Frames the device dropped in the running recording, or in the last one until the next
  // Start, and that recording's rate.
  std::uint64_t FramesLost() const { return recorder_->FramesLost(); }
  std::int32_t LostRate() const { return lostRate_; }

  const std::vector<std::int16_t>& intSamples() const { return intSamples_; }
  std::int32_t lngRecordedMs() const { return lngRecordedMs_; }
  std::int32_t lngBytesPerSec() const { return lngBytesPerSec_; }

private:
  std::optional<std::string> Open(const std::string& fileName, bool deviceSelected,
                                  const std::string& rateText, bool stereo);
  void LogLostFrames() const;
  void WriteError();
  void SizeLimitReached();
  void ConversionFailed();
  void StopWith(std::string warning);
  void Enter(RecordingState state, const std::string& warning = {});
  void Unexpected(const char* input) const;
  void Impossible(const char* input) const;
  void CountBlock(std::int32_t bytes);
  void EncodeBlock(std::int32_t bytes);

  std::unique_ptr<WaveInRecorder> recorder_;
  std::unique_ptr<EncoderWAV> encoder_;
  std::shared_ptr<platform::EventLog> eventLog_;
  StateHandler stateChanged_;
  std::function<void(std::span<std::int16_t>)> process_;
  std::function<void(std::int32_t, std::int16_t)> starting_;
  std::function<bool(const std::string&)> mayReplace_;

  RecordingState state_ = RecordingState::Idle;
  std::vector<std::int16_t> intSamples_ = std::vector<std::int16_t>(1024, 0);
  std::int32_t lngRecordedMs_ = 0;
  std::int32_t lngBytesPerSec_ = 0;
  std::int32_t lostRate_ = 0;
  std::int64_t bytesRecorded_ = 0; // the length is derived from the total so it cannot drift
};

} // namespace corbelle
