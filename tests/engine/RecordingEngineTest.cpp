#include "EngineFixture.h"

#include "engine/InputMeter.h"
#include "support/Pcm.h"

#include <cstring>

namespace corbelle::testing {
namespace {

using State = RecordingState;

constexpr char kTake[] = "/home/user/take.wav";
constexpr std::int32_t kEcho = 1, kEqualizer = 8;

// The engine's effect settings for these takes, on any chain.
void SetEffects(clsDSP& chain) {
  chain.SetEchoLength(30);
  chain.SetEchoAmp(0.5f);
  chain.SetEqualizerBandGainDB(2, 9.0f);
  chain.SetEqualizerBandGainDB(5, -6.0f);
}

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::vector<std::int16_t> samples((bytes.size() - from) / 2);
  std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
  return samples;
}

class Engine : public EngineFixture {};

// A whole take as a front end makes it: input chosen, effects set before and switched during the
// recording, blocks captured, the take stopped. Nothing of it needs a window.
TEST_F(Engine, RecordsAWholeTakeThroughTheChainIntoTheFile) {
  ASSERT_TRUE(engine_->Input().SelectDevice(1));
  ASSERT_TRUE(engine_->Input().SelectMixerLine(0));
  engine_->Input().SetMixerLineVolume(30000);
  SetEffects(engine_->Effects());
  engine_->SwitchEffects(kEcho | kEqualizer, true);

  Start(kTake, 22050, true);
  ASSERT_EQ(Recording().State(), State::Recording);
  EXPECT_EQ(fakes_.waveIn->OpenedFormat(), test::Pcm16(22050, 2));
  std::vector<std::vector<std::int16_t>> blocks;
  for (unsigned i = 0; i < 6; ++i) {
    blocks.push_back(test::Noise(5120, i + 1, 12000));
    if (i == 3) engine_->SwitchEffects(kEcho, false);
    Deliver(1, blocks.back());
  }
  EXPECT_EQ(engine_->Output().FileBytes(), 46u + 6u * 10240u);
  EXPECT_EQ(Recording().lngRecordedMs(), 697); // 30720 frames at 22050 Hz
  Recording().Stop();
  EXPECT_EQ(notified_,
            (std::vector<State>{State::Starting, State::Recording, State::Stopping, State::Idle}));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(fakes_.waveIn->IsOpen());

  clsDSP reference;
  SetEffects(reference);
  reference.Setsamplerate(22050);
  reference.SetChannels(2);
  reference.SetEffectsUsed(kEcho | kEqualizer);
  std::vector<std::int16_t> expected;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i == 3) reference.SetEffectsUsed(kEqualizer);
    reference.ProcessSamples(blocks[i]);
    expected.insert(expected.end(), blocks[i].begin(), blocks[i].end());
  }
  const auto& bytes = Contents(kTake);
  ASSERT_EQ(bytes.size(), 46u + 6u * 10240u);
  EXPECT_EQ(std::memcmp(bytes.data() + 20, test::Pcm16(22050, 2).Serialize().data(), 16), 0);
  EXPECT_EQ(Samples(bytes, 46), expected);
}

// Every Start begins the chain afresh: the echo of the last take does not sound in the next.
TEST_F(Engine, EachTakeStartsWithAClearedChain) {
  SetEffects(engine_->Effects());
  engine_->SwitchEffects(kEcho, true);
  const std::string second = "/home/user/second.wav";
  const auto block = test::Noise(5120, 7, 20000);
  Start(kTake);
  Deliver(2, block);
  Recording().Stop();
  Start(second);
  Deliver(1, block);
  Recording().Stop();
  const auto first = Samples(Contents(kTake), 46);
  ASSERT_EQ(first.size(), 2u * 5120u);
  EXPECT_EQ(Samples(Contents(second), 46),
            std::vector<std::int16_t>(first.begin(), first.begin() + 5120));
}

// The engine ends with its owner; a take still running is finished, not left with an empty
// header.
TEST_F(Engine, EndingTheEngineFinishesARunningTake) {
  Start(kTake);
  Deliver(2, Ramp(5120));
  engine_.reset();
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  const auto& bytes = Contents(kTake);
  ASSERT_EQ(bytes.size(), 46u + 2u * 10240u);
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 2 * 10240);
}

// The Inputs dialog's level of an input while no take runs: its own capture of that device, the
// largest magnitude of the last block; a device that is not there is named.
TEST_F(Engine, AnInputMeterReadsTheLevelOfItsOwnCapture) {
  test::RecorderFakes meterFakes;
  meterFakes.waveIn->RefreshDevices();
  engine_->UseFurtherInputs(
      FurtherInputs{[&] { return std::make_unique<WaveInRecorder>(meterFakes.Platform()); }, {}});
  InputMeter meter(*engine_);
  ASSERT_TRUE(meter.Open(TakeInput{"USB Microphone", "", 0})) << meter.Failure();
  std::vector<std::int16_t> block(64, 0);
  block[5] = -16384;
  meterFakes.waveIn->Fill(1, block);
  meterFakes.windows->Pump();
  EXPECT_FLOAT_EQ(meter.Peak(), 0.5f);
  EXPECT_EQ(Recording().State(), RecordingState::Idle) << "nothing is recorded";
  meter.Close();
  EXPECT_EQ(meter.Peak(), 0.0f);
  EXPECT_FALSE(meter.Open(TakeInput{"Nowhere", "", 0}));
  EXPECT_EQ(meter.Failure(), "The input \"Nowhere\" was not found");
}

} // namespace
} // namespace corbelle::testing
