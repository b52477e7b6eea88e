#include "engine/RecordingEngine.h"

namespace corbelle {

RecordingEngine::RecordingEngine(std::unique_ptr<WaveInRecorder> recorder,
                                 std::unique_ptr<FileTypeEncoder> encoder,
                                 std::shared_ptr<platform::EventLog> eventLog)
    : recorder_(std::move(recorder)), encoder_(std::move(encoder)),
      controller_(*recorder_, *encoder_, chain_, std::move(eventLog)),
      session_(controller_, *recorder_, *encoder_) {
  // Each take is captured at the depth its output keeps.
  controller_.TakeFormatFrom([this] { return encoder_->TakeSampleFormat(); });
}

RecordingEngine::RecordingEngine(std::unique_ptr<WaveInRecorder> recorder,
                                 std::unique_ptr<EncoderWAV> encoder,
                                 std::shared_ptr<platform::EventLog> eventLog)
    : RecordingEngine(std::move(recorder),
                      std::make_unique<FileTypeEncoder>(std::move(encoder), nullptr),
                      std::move(eventLog)) {}

void RecordingEngine::SwitchEffects(std::int32_t flags, bool on) {
  const std::int32_t used = chain_.EffectsUsed();
  chain_.SetEffectsUsed(on ? (used | flags) : (used & ~flags));
}

std::vector<std::string> RecordingEngine::InputNames() const { return {}; }

std::vector<float> RecordingEngine::InputPeaks() const { return {}; }

void RecordingEngine::SetInputGain(std::size_t /*i*/, double /*gainDb*/) {}

} // namespace corbelle
