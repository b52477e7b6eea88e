/*
 * Builds one recording engine from a capture, an effect chain, an encoder and a controller, and
 * answers questions about a take's inputs through the controller's joined take, which is null when
 * the take has a single input.
 */
#include "engine/RecordingEngine.h"

#include <algorithm>

namespace corbelle {

// The controller keeps references to the recorder, encoder and chain, so these members must stay
// declared before it; both pointers must be non-null, as they are dereferenced here.
RecordingEngine::RecordingEngine(std::unique_ptr<WaveInRecorder> recorder,
                                 std::unique_ptr<FileTypeEncoder> encoder,
                                 std::shared_ptr<platform::EventLog> eventLog)
    : recorder_(std::move(recorder)), encoder_(std::move(encoder)),
      controller_(*recorder_, *encoder_, chain_, std::move(eventLog)),
      session_(controller_, *recorder_, *encoder_) {
  // Each take is captured at the depth its output keeps.
  controller_.TakeFormatFrom([this] { return encoder_->TakeSampleFormat(); });
  controller_.FollowOutputWith([this](std::int32_t rate, std::int16_t channels) {
    encoder_->FollowCapture(rate, channels);
  });
}

RecordingEngine::RecordingEngine(std::unique_ptr<WaveInRecorder> recorder,
                                 std::unique_ptr<EncoderWAV> encoder,
                                 std::shared_ptr<platform::EventLog> eventLog)
    : RecordingEngine(std::move(recorder),
                      std::make_unique<FileTypeEncoder>(std::move(encoder), nullptr),
                      std::move(eventLog)) {}

void RecordingEngine::SwitchEffects(std::int32_t flags, bool on) {
  const std::int32_t used = chain_.EffectsUsed();
  // With 0101 in use and flags 0110, on gives 0111 and off gives 0001.
  chain_.SetEffectsUsed(on ? (used | flags) : (used & ~flags));
}

void RecordingEngine::UseFurtherInputs(FurtherInputs further) {
  // Copied before the move below, which may leave the parameter empty.
  further_ = further;
  controller_.UseFurtherInputs(std::move(further));
}

std::vector<std::string> RecordingEngine::InputNames() const {
  if (const JoinedTake* joined = controller_.Joined()) return joined->Names();
  return {JoinedTake::NameOf(*recorder_)};
}

std::vector<float> RecordingEngine::InputPeaks() const {
  if (const JoinedTake* joined = controller_.Joined()) return joined->Peaks();
  const auto& peaks = controller_.ChannelPeaks();
  // The loudest channel stands for the input: peaks 0.2 and 0.7 give 0.7. With no peaks there is
  // no element to dereference, hence 0.
  return {peaks.empty() ? 0.0f : *std::max_element(peaks.begin(), peaks.end())};
}

void RecordingEngine::SetInputGain(std::size_t i, double gainDb) {
  // With a single input the gain is dropped silently.
  if (JoinedTake* joined = controller_.Joined()) joined->SetGain(i, gainDb);
}

std::string RecordingEngine::InputsStatement() const {
  const JoinedTake* joined = controller_.Joined();
  return joined ? joined->Statement() : std::string();
}

} // namespace corbelle
