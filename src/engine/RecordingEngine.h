#pragma once

#include "capture/InputChoice.h"
#include "capture/WaveInRecorder.h"
#include "dsp/clsDSP.h"
#include "encoder/EncoderWAV.h"
#include "encoder/FileTypeEncoder.h"
#include "encoder/OutputChoice.h"
#include "engine/RecordingController.h"
#include "engine/TakeSession.h"
#include "platform/system/eventlog/EventLog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// One recording engine: the capture, the effect chain, the encoder and the controller that
// drives them, with no front end in it. A captured block goes from the capture to the controller,
// through the chain and into the encoder without leaving the engine; a front end (the main window,
// a command-line recorder) starts and stops, renders the controller's state and chooses the input,
// the output format and the effects through the views below. A composition root builds it.
class RecordingEngine {
public:
  // The file's extension chooses between the encoders (WAV, FLAC, Ogg Vorbis, Opus, MP3).
  RecordingEngine(std::unique_ptr<WaveInRecorder> recorder,
                  std::unique_ptr<FileTypeEncoder> encoder,
                  std::shared_ptr<platform::EventLog> eventLog);
  // Every take is WAV.
  RecordingEngine(std::unique_ptr<WaveInRecorder> recorder, std::unique_ptr<EncoderWAV> encoder,
                  std::shared_ptr<platform::EventLog> eventLog);
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  // The take as a front end starts, stops and hears of it, keeping the machine awake.
  TakeSession& Take() { return session_; }
  // What the running take, or the last one, stands at.
  RecordingController& Recording() { return controller_; }
  // The device, line and volume choices; they reach the mixer and never the running capture.
  InputChoice& Input() { return *recorder_; }
  // The output format and the size of the file being written.
  OutputChoice& Output() { return *encoder_; }
  // The file types and the one the next take is written as, for a save dialog.
  FileTypeEncoder& FileTypes() { return *encoder_; }
  // The effect chain, whose parameters a settings window or the command line edits while the
  // recording goes on; each change takes effect with the next block.
  clsDSP& Effects() { return chain_; }
  // Switches the effects of the flags (EffectsUsed bits) on or off, leaving the others.
  void SwitchEffects(std::int32_t flags, bool on);

  // The names of the running take's inputs ("Mic", "Monitor of Speakers"), the first first;
  // the line's name, or the device's where it has no line.
  std::vector<std::string> InputNames() const;
  // The largest magnitude of each input in the last joined block, full scale 1.0; one value
  // with a single input.
  std::vector<float> InputPeaks() const;
  // The gain of the running take's further input i (0 = the first further input), at once,
  // without a click.
  void SetInputGain(std::size_t i, double gainDb);
  // What the joiner of the running or last take of several inputs measured ("inputs aligned
  // within 1 ms; drift corrected 12 ppm"); "" after a take of one input.
  std::string InputsStatement() const;
  // How the further inputs of a take are captured; a composition root gives it, and without it
  // a take of several inputs is refused.
  void UseFurtherInputs(FurtherInputs further);
  const FurtherInputs& Further() const { return further_; }

private:
  std::unique_ptr<WaveInRecorder> recorder_;
  std::unique_ptr<FileTypeEncoder> encoder_;
  clsDSP chain_;
  FurtherInputs further_;
  // After the capture and the encoder, so a recording still running is finished while they are
  // there; the session goes first, ending the keep-awake request.
  RecordingController controller_;
  TakeSession session_;
};

} // namespace corbelle
