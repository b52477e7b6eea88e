/*
 * Tests a RecordingController without a window, on the fixture's fake input and an EncoderWAV
 * writing into the test's folder. Start answers an empty string or the text of its refusal;
 * Deliver then sends blocks through the controller to the encoder, until Stop or a full file ends
 * the take. Results are read from the controller and from the bytes of take.wav, whose samples
 * begin at byte 46.
 */
#include "AppFixture.h"

#include "app/RecordingController.h"

namespace corbelle::testing {
namespace {

class Controller : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto encoder = std::make_unique<EncoderWAV>();
    // The controller takes the encoder over on the next line, so its address is kept first; it is
    // good only while controller_ lives.
    encoder_ = encoder.get();
    controller_ = std::make_unique<RecordingController>(MakeRecorder(), std::move(encoder));
    controller_->OnStoppedByError([this](const std::string& w) {
      warnings_.push_back(w);
      recordingAtWarning_ = controller_->IsRecording();
    });
  }

  EncoderWAV* encoder_ = nullptr;
  std::unique_ptr<RecordingController> controller_;
  std::vector<std::string> warnings_;
  // Starts true, so a check for false passes only if a warning came and found the recording ended.
  bool recordingAtWarning_ = true;
};

// Spaces around the number are dropped, but one inside it or a plus sign refuses the text.
// 99999999999999 does not fit 32 bits and must give no rate, not a wrapped one.
TEST(RecordingControllerRate, OnlyWholeNumbersFromOneTo96000) {
  const struct {
    const char* text;
    std::optional<std::int32_t> rate;
  } cases[] = {{"44100", 44100}, {" 8000 ", 8000}, {"1", 1},       {"96000", 96000},
               {"96001", {}},    {"0", {}},        {"-44100", {}}, {"", {}},
               {"   ", {}},      {"44k", {}},      {"4410 0", {}}, {"99999999999999", {}},
               {"1e4", {}},      {"+8000", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(RecordingController::ParseRate(c.text), c.rate) << c.text;
}

TEST_F(Controller, StartChecksInTheWindowsOrderAndCreatesNothingOnARefusal) {
  const std::string file = In("take.wav");
  // All three arguments are wrong at first and each call puts one right, so the message shows
  // which check comes first.
  EXPECT_EQ(controller_->Start("", false, "abc", true), "Output file missing!");
  EXPECT_EQ(controller_->Start(file, false, "abc", true), "No device selected!");
  EXPECT_EQ(controller_->Start(file, true, "abc", true), "Invalid sample rate!");
  EXPECT_EQ(controller_->Start(file, true, "96001", true), "Invalid sample rate!");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(controller_->Start(In("missing/take.wav"), true, "44100", true),
            "Could not init the encoder!");
  EXPECT_FALSE(waveIn_->IsOpen());
}

TEST_F(Controller, AFailedCaptureStartLeavesAValidEmptyWav) {
  waveIn_->FailAt("Open", 1, 4);
  EXPECT_EQ(controller_->Start(In("take.wav"), true, "44100", true), "Could not start recording!");
  EXPECT_FALSE(encoder_->IsOpen());
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 0); // data length
}

TEST_F(Controller, RecordedLengthComesFromTheTotalNotFromRoundedBlocks) {
  ASSERT_EQ(controller_->Start(In("take.wav"), true, "44100", true), "");
  EXPECT_EQ(controller_->lngBytesPerSec(), 176400);
  // 17 blocks of 10240 bytes are 986.85 ms; rounding each block's 58.05 ms would give 986.
  for (int i = 0; i < 17; ++i)
    Deliver(1, Ramp(5120));
  EXPECT_EQ(controller_->lngRecordedMs(), 987);
  controller_->Stop();
  EXPECT_EQ(controller_->lngRecordedMs(), 0);
  EXPECT_EQ(controller_->lngBytesPerSec(), 0);
}

TEST_F(Controller, BlocksAreProcessedBeforeTheRecordingCheckAndEncodedProcessed) {
  int idleBlocks = 0;
  controller_->OnBlock([&](std::span<std::int16_t> block) {
    ++idleBlocks;
    // Halved in place: 1000 must become 500 both in intSamples() and in the file.
    for (auto& s : block)
      s = static_cast<std::int16_t>(s / 2);
  });
  ASSERT_EQ(controller_->Start(In("take.wav"), true, "44100", true), "");
  Deliver(1, std::vector<std::int16_t>(5120, 1000));
  EXPECT_EQ(idleBlocks, 1);
  EXPECT_EQ(controller_->intSamples().size(), 5120u);
  EXPECT_EQ(controller_->intSamples()[0], 500);
  controller_->Stop();
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u + 10240u);
  EXPECT_EQ(bytes[46] | bytes[47] << 8, 500);
}

TEST_F(Controller, ReachingTheWavSizeLimitStopsBeforeTheWarning) {
  ASSERT_EQ(controller_->Start(In("take.wav"), true, "44100", true), "");
  // Room for two blocks and 100 bytes: a third would make 30766 bytes against a limit of 20626, so
  // it is left out whole.
  encoder_->SetFileSizeLimit(46 + 2 * 10240 + 100);
  Deliver(3, Ramp(5120));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("size"), std::string::npos);
  EXPECT_FALSE(recordingAtWarning_);
  EXPECT_EQ(ReadFile(In("take.wav")).size(), 46u + 2 * 10240u);
}

} // namespace
} // namespace corbelle::testing
