/*
 * Builds a recording engine over fake capture and in-memory files, then drives takes through it.
 * Setup makes a plain WAV engine, which a test may replace through MakeEngine; the fakes, the
 * files and the lists of states and warnings carry over to the new one. Start configures the
 * encoder and begins a take, and Deliver then feeds it blocks.
 */
#include "EngineFixture.h"

#include "platform/codecs/acm/StreamRegistry.h"

namespace corbelle::testing {

void EngineFixture::SetUp() { MakeEngine(platform::MakeSystemAcm()); }

void EngineFixture::MakeEngine(std::shared_ptr<platform::Acm> acm,
                               std::shared_ptr<platform::SoundFileWriter> writer) {
  // The old engine goes before a new recorder is built on the same fakes; encoder_ dangles until
  // it is set again below.
  engine_.reset();
  auto encoder = std::make_unique<EncoderWAV>(files_, acm);
  // Taken before the move: the engine owns the encoder, directly or inside the FileTypeEncoder, so
  // this pointer lasts only as long as the engine.
  encoder_ = encoder.get();
  auto recorder = std::make_unique<WaveInRecorder>(fakes_.Platform());
  if (writer)
    engine_ = std::make_unique<RecordingEngine>(
        std::move(recorder),
        std::make_unique<FileTypeEncoder>(
            std::move(encoder), std::make_unique<SoundFileEncoder>(files_, acm, std::move(writer))),
        fakes_.eventLog);
  else
    engine_ =
        std::make_unique<RecordingEngine>(std::move(recorder), std::move(encoder), fakes_.eventLog);
  // Registered anew for each engine, since the callback goes with the old one.
  engine_->Take().OnStateChanged([this](RecordingState state, const std::string& warning) {
    notified_.push_back(state);
    if (!warning.empty()) warnings_.push_back(warning);
    if (onChange_) onChange_(state);
  });
}

TakeChoice EngineFixture::Choice(const std::string& file, std::int32_t rate, bool stereo,
                                 const TakeOptions& options) {
  TakeChoice choice;
  choice.file = file;
  choice.device = 0;
  choice.rate = rate;
  choice.channels = static_cast<std::int16_t>(stereo ? 2 : 1);
  choice.options = options;
  return choice;
}

void EngineFixture::Start(const std::string& file, std::int32_t rate, bool stereo,
                          std::int64_t frameLimit) {
  // Set on the encoder itself, with the rate and channels the choice carries, so that file and
  // capture agree.
  encoder_->SetPCMFormat(rate, static_cast<std::int16_t>(stereo ? 2 : 1), "", "");
  TakeChoice choice = Choice(file, rate, stereo);
  choice.frameLimit = frameLimit;
  Recording().Start(choice);
}

void EngineFixture::Deliver(int count, const std::vector<std::int16_t>& samples) {
  // All count buffers are filled before the one pump; to act between blocks, a test calls this
  // once per block.
  fakes_.waveIn->Fill(count, samples);
  fakes_.windows->Pump();
}

} // namespace corbelle::testing
