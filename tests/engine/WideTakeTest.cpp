#include "engine/RecordingController.h"

#include "capture/RecorderFakes.h"
#include "platform/codecs/resampler/FakeResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corbelle {
namespace {

// An encoder that keeps what the controller tells it: the depth, the input record and every
// block's bytes, in one file of any size.
class KeepingEncoder final : public TakeEncoder {
public:
  std::int32_t Encoder_EncoderInit(const WaveFormat& input, const std::string&) override {
    log.push_back("init");
    input_ = input;
    open_ = true;
    return ENC_OK;
  }
  std::int32_t Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                     std::unique_ptr<platform::File>) override {
    return Encoder_EncoderInit(input, name);
  }
  std::int32_t Encoder_Encode(const void* data, std::int32_t length, std::int32_t& used) override {
    const auto* bytes = static_cast<const std::byte*>(data);
    written.insert(written.end(), bytes, bytes + length);
    used = length;
    return ENC_OK;
  }
  std::int32_t Encoder_EncoderClose() override {
    open_ = false;
    return ENC_OK;
  }
  std::int32_t Encoder_ContinueIn(const std::string&) override { return ENC_OK; }
  bool IsOpen() const override { return open_; }
  std::uint64_t FileBytes() const override { return written.size(); }
  std::uint64_t LastFileBytes() const override { return written.size(); }
  void CapturedFormat(SampleFormat captured) override {
    log.push_back(std::string("captured ") + std::string(InfoOf(captured).name));
  }
  const std::string& LastReason() const override { return reason_; }
  std::string Misfit(const WaveFormat&) const override { return {}; }

  std::vector<float> Floats() const {
    std::vector<float> samples(written.size() / sizeof(float));
    if (!samples.empty())
      std::memcpy(samples.data(), written.data(), samples.size() * sizeof(float));
    return samples;
  }

  std::vector<std::string> log;
  std::vector<std::byte> written;
  const WaveFormat& Input() const { return input_; }

private:
  WaveFormat input_;
  bool open_ = false;
  std::string reason_;
};

std::vector<std::byte> FloatBytes(const std::vector<float>& values) {
  std::vector<std::byte> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// 24-bit samples in four bytes of each value at full scale 1.0.
std::vector<std::byte> S24In4Bytes(const std::vector<float>& values) {
  std::vector<std::byte> bytes;
  for (const float v : values) {
    const auto sample = static_cast<std::int32_t>(std::lround(v * 8388608.0f));
    for (int b = 0; b < 4; ++b)
      bytes.push_back(
          static_cast<std::byte>((static_cast<std::uint32_t>(sample) >> (8 * b)) & 0xff));
  }
  return bytes;
}

// The controller with a scripted device of four channels and an output that asks for the
// sample format the test chooses.
class WideTake : public ::testing::Test {
protected:
  WideTake() {
    fakes_.waveIn->SetChannels(4);
    fakes_.waveIn->RefreshDevices();
    recorder_.SetBufferSize(16); // four frames of 16-bit stereo, so four frames a block
    controller_.TakeFormatFrom([this] { return captured_; });
    controller_.OnStateChanged([this](RecordingState, const std::string& warning) {
      if (!warning.empty()) warnings_.push_back(warning);
    });
  }

  TakeChoice Choice(std::int16_t channels, std::vector<std::int16_t> pick = {}) const {
    TakeChoice choice;
    choice.file = "/home/user/take.wav";
    choice.device = 0;
    choice.rate = 48000;
    choice.channels = channels;
    choice.pick = std::move(pick);
    return choice;
  }
  void Deliver(const std::vector<std::byte>& bytes) {
    fakes_.waveIn->Fill(1, bytes);
    fakes_.windows->Pump();
  }

  test::RecorderFakes fakes_;
  WaveInRecorder recorder_{fakes_.Platform()};
  KeepingEncoder encoder_;
  clsDSP chain_;
  RecordingController controller_{recorder_, encoder_, chain_, fakes_.eventLog};
  SampleFormat captured_ = SampleFormat::S24In4;
  std::vector<std::string> warnings_;
};

// Channels 3 and 4 of four, at 24 bits: the encoder hears the depth before it opens, gets float
// blocks of the two channels, and the counts, display and peaks are those of the float take.
TEST_F(WideTake, APickedTwentyFourBitTakeReachesTheEncoderAsFloatOfItsChannels) {
  controller_.Start(Choice(2, {3, 4}));
  ASSERT_TRUE(controller_.IsRecording()) << (warnings_.empty() ? "" : warnings_[0]);
  EXPECT_EQ(encoder_.log, (std::vector<std::string>{"captured s24-32", "init"}));
  EXPECT_EQ(encoder_.Input().formatTag, 3);
  EXPECT_EQ(encoder_.Input().channels, 2);
  EXPECT_EQ(encoder_.Input().bitsPerSample, 32);
  EXPECT_EQ(controller_.lngBytesPerSec(), 48000 * 8);
  const std::vector<float> device{0.0f, 0.0f, 0.5f,  -0.25f, 0.0f, 0.0f, -1.0f, 0.125f,
                                  0.0f, 0.0f, 0.75f, 0.0f,   0.0f, 0.0f, 0.0f,  1.0f / 8388608};
  for (int block = 0; block < 3; ++block)
    Deliver(S24In4Bytes(device));
  const std::vector<float> picked{0.5f, -0.25f, -1.0f, 0.125f, 0.75f, 0.0f, 0.0f, 1.0f / 8388608};
  EXPECT_EQ(controller_.DisplaySamples(), picked);
  EXPECT_EQ(controller_.ChannelPeaks(), (std::vector<float>{1.0f, 0.25f}));
  EXPECT_EQ(controller_.FramesRecorded(), 12);
  controller_.Stop();
  std::vector<float> expected;
  for (int block = 0; block < 3; ++block)
    expected.insert(expected.end(), picked.begin(), picked.end());
  EXPECT_EQ(encoder_.Floats(), expected);
}

// A float take keeps what goes past full scale, and its meters say so.
TEST_F(WideTake, AFloatTakeKeepsWhatPassesFullScale) {
  captured_ = SampleFormat::F32;
  controller_.Start(Choice(2, {4, 2}));
  ASSERT_TRUE(controller_.IsRecording()) << (warnings_.empty() ? "" : warnings_[0]);
  std::vector<float> device(16, 0.0f);
  device[3] = 1.5f;
  device[1] = -2.0f;
  device[13] = 0.25f;
  Deliver(FloatBytes(device));
  controller_.Stop();
  EXPECT_EQ(encoder_.log.front(), "captured f32");
  EXPECT_EQ(encoder_.Floats(), (std::vector<float>{1.5f, -2.0f, 0, 0, 0, 0, 0, 0.25f}));
  EXPECT_EQ(controller_.ChannelPeaks(), (std::vector<float>{1.5f, 2.0f}));
  // The older 16-bit readers see it clipped.
  EXPECT_EQ(controller_.intSamples()[0], 32767);
  EXPECT_EQ(controller_.intSamples()[1], -32768);
}

// The sound gate reads dBFS of the take's own depth: at -60 dBFS (0.001) a 24-bit block of
// 0.001003 is sound, which a threshold rounded to 16-bit steps (33 / 32768 = 0.001007) would
// miss; the quiet block before it is written as pre-roll.
TEST_F(WideTake, TheSoundGateAndPreRollWorkAtTheTakesDepth) {
  TakeChoice choice = Choice(2, {1, 2});
  choice.options.thresholdDb = -60.0;
  choice.options.preRollSeconds = 4.0 / 48000;
  controller_.Start(choice);
  ASSERT_TRUE(controller_.IsRecording());
  const float below = 0.000997f;
  const float above = 0.001003f;
  std::vector<float> quiet(16, 0.0f);
  std::vector<float> loud(16, 0.0f);
  quiet[0] = below;
  loud[4] = above;
  Deliver(S24In4Bytes(quiet));
  EXPECT_EQ(controller_.CurrentPhase(), RecordingController::Phase::WaitingForSound);
  EXPECT_TRUE(encoder_.written.empty());
  Deliver(S24In4Bytes(loud));
  EXPECT_EQ(controller_.CurrentPhase(), RecordingController::Phase::Writing);
  controller_.Stop();
  const auto floats = encoder_.Floats();
  ASSERT_EQ(floats.size(), 16u) << "the pre-roll's four frames, then the block's";
  EXPECT_FLOAT_EQ(floats[0], std::lround(below * 8388608.0f) / 8388608.0f);
  EXPECT_FLOAT_EQ(floats[10], std::lround(above * 8388608.0f) / 8388608.0f);
}

// Listening at the take's format goes on into the take, the seconds kept before it first.
TEST_F(WideTake, TheSecondsBeforeStartAreKeptAtTheTakesDepth) {
  captured_ = SampleFormat::F32;
  ASSERT_TRUE(controller_.Listen(Choice(2, {2, 1}), 4.0 / 48000));
  std::vector<float> before(16, 0.0f);
  before[0] = 0.5f;
  before[1] = 2.5f;
  Deliver(FloatBytes(before));
  controller_.Start(Choice(2, {2, 1}));
  ASSERT_TRUE(controller_.IsRecording());
  EXPECT_EQ(fakes_.waveIn->Log().back().rfind("AddBuffer", 0), 0u) << "the capture went on";
  Deliver(FloatBytes(std::vector<float>(16, 0.0f)));
  controller_.Stop();
  const auto floats = encoder_.Floats();
  ASSERT_EQ(floats.size(), 16u);
  EXPECT_EQ(floats[0], 2.5f);
  EXPECT_EQ(floats[1], 0.5f);
}

TEST_F(WideTake, APickTheDeviceCannotGiveRefusesTheStartNamingIt) {
  controller_.Start(Choice(2, {3, 5}));
  EXPECT_FALSE(controller_.IsRecording());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0],
            "Could not start recording!\nLine In has 4 channels; channel 5 cannot be recorded");
  EXPECT_FALSE(encoder_.IsOpen());
}

// A take of the first device's input and the second device's, each a stereo capture of its own:
// the further input's recorder is made on a device list of its own, as a composition root makes
// it on a capture of its own.
class JoinedTakeTest : public WideTake {
protected:
  JoinedTakeTest() {
    captured_ = SampleFormat::S16;
    further_.waveIn->RefreshDevices();
    controller_.UseFurtherInputs(FurtherInputs{[this] {
                                                 auto recorder = std::make_unique<WaveInRecorder>(
                                                     further_.Platform());
                                                 recorder->SetBufferSize(16);
                                                 return recorder;
                                               },
                                               platform::FakeResampler::Maker(ratios_)});
  }
  TakeChoice Joined(bool mix = false) const {
    TakeChoice choice = Choice(2);
    choice.also = {TakeInput{"USB Microphone", "", -6.0}};
    choice.mix = mix;
    return choice;
  }
  // A block of four stereo frames of the value into the first input and into the further one.
  void DeliverBoth(std::int16_t first, std::int16_t further) {
    fakes_.waveIn->Fill(1, std::vector<std::int16_t>(8, first));
    further_.waveIn->Fill(1, std::vector<std::int16_t>(8, further));
    fakes_.windows->Pump();
    further_.windows->Pump();
  }

  test::RecorderFakes further_;
  std::vector<double> ratios_;
};

// Separate or mixed, the encoder hears the capture's 16 bits (no dither) and gets float frames:
// the first input's channels, then the further one's at its gain (-6 dB), or their sum.
TEST_F(JoinedTakeTest, TheInputsReachTheEncoderAsOneFloatTake) {
  const double half = std::pow(10.0, -6.0 / 20.0);
  struct Case {
    bool mix;
    std::vector<float> frame;
  };
  for (const Case& c : {Case{false, {0.5f, 0.5f, float(-0.25 * half), float(-0.25 * half)}},
                        Case{true, {float(0.5 - 0.25 * half), float(0.5 - 0.25 * half)}}}) {
    SCOPED_TRACE(c.mix ? "mixed" : "separate");
    encoder_.log.clear();
    encoder_.written.clear();
    controller_.Start(Joined(c.mix));
    ASSERT_TRUE(controller_.IsRecording()) << (warnings_.empty() ? "" : warnings_.back());
    EXPECT_EQ(encoder_.log, (std::vector<std::string>{"captured s16", "init"}));
    EXPECT_EQ(encoder_.Input().formatTag, 3);
    EXPECT_EQ(encoder_.Input().channels, c.frame.size());
    // Past the gain's ramp of 50 ms (2400 frames).
    for (int block = 0; block < 5000 && controller_.FramesRecorded() < 2600; ++block)
      DeliverBoth(16384, -8192);
    controller_.Stop();
    const auto floats = encoder_.Floats();
    ASSERT_GE(floats.size(), 2600 * c.frame.size());
    for (std::size_t ch = 0; ch < c.frame.size(); ++ch)
      EXPECT_NEAR(floats[floats.size() - c.frame.size() + ch], c.frame[ch], 1e-6) << ch;
    ASSERT_NE(controller_.Joined(), nullptr);
    EXPECT_EQ(controller_.Joined()->Names().size(), 2u);
  }
}

// A further input that fails ends the take with its name; one that is not there refuses the
// take before anything is opened.
TEST_F(JoinedTakeTest, AnInputLostOrMissingIsNamed) {
  controller_.Start(Joined());
  ASSERT_TRUE(controller_.IsRecording());
  DeliverBoth(100, 100);
  const std::string name = controller_.Joined()->Names()[1];
  further_.waveIn->FailForGood();
  further_.windows->Pump();
  EXPECT_FALSE(controller_.IsRecording());
  ASSERT_FALSE(warnings_.empty());
  EXPECT_EQ(warnings_.back(),
            "The input \"" + name + "\" stopped delivering sound; recording stopped!");

  encoder_.log.clear();
  TakeChoice missing = Joined();
  missing.also[0].device = "Nowhere";
  controller_.Start(missing);
  EXPECT_FALSE(controller_.IsRecording());
  EXPECT_EQ(warnings_.back(), "The input \"Nowhere\" was not found");
  EXPECT_TRUE(encoder_.log.empty()) << "nothing was opened";
}

} // namespace
} // namespace corbelle
