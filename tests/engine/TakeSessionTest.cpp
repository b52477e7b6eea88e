// The take as a front end has it: the session selects the chosen input, starts and stops the take
// and holds the keep-awake request from the moment the take records until it ends.
#include "EngineFixture.h"

#include "platform/desktop/inhibit/FakeInhibitor.h"

namespace corbelle::testing {
namespace {

constexpr char kTake[] = "/home/user/take.wav";
const std::vector<std::string> kWholeTake{"Inhibit Recording sound", "Release"};

class Session : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine_->Take().KeepAwakeWith(inhibitor_);
  }

  std::shared_ptr<platform::FakeInhibitor> inhibitor_ = std::make_shared<platform::FakeInhibitor>();
};

TEST_F(Session, TheRequestIsHeldForTheWholeTakeWhateverEndsIt) {
  const struct {
    const char* end;
    std::function<void()> ending;
  } takes[] = {
      {"Stop", [&] { engine_->Take().Stop(); }},
      {"a lost device",
       [&] {
         fakes_.waveIn->FailForGood();
         fakes_.windows->Pump();
       }},
      {"a write error",
       [&] {
         files_->FailAt(platform::FakeFileSystem::Call::Write);
         Deliver(1, Ramp(5120));
       }},
      {"the engine's end", [&] { engine_.reset(); }}, // last: the engine is gone
  };
  for (const auto& take : takes) {
    SCOPED_TRACE(std::string("ended by ") + take.end);
    inhibitor_ = std::make_shared<platform::FakeInhibitor>();
    engine_->Take().KeepAwakeWith(inhibitor_);
    engine_->Take().Start(Choice(kTake));
    ASSERT_TRUE(Recording().IsRecording());
    EXPECT_TRUE(inhibitor_->Held());
    Deliver(1, Ramp(5120));
    take.ending();
    EXPECT_FALSE(inhibitor_->Held());
    EXPECT_EQ(inhibitor_->Calls(), kWholeTake);
  }
}

TEST_F(Session, ATakeRefusedAtTheStartAsksNothing) {
  TakeChoice noFile = Choice("");
  TakeChoice noRate = Choice(kTake);
  noRate.rate.reset();
  fakes_.waveIn->FailAt(platform::FakeWaveIn::Call::Open, 1, 4);
  for (const TakeChoice& choice : {noFile, noRate, Choice(kTake)})
    engine_->Take().Start(choice);
  EXPECT_EQ(warnings_.size(), 3u);
  EXPECT_EQ(Recording().State(), RecordingState::Idle);
  EXPECT_TRUE(inhibitor_->Calls().empty());
}

// The window selected its device when it was chosen; a front end that did not has it selected
// at the Start, and one that cannot be is no device at all.
TEST_F(Session, TheChosenDeviceIsSelectedBeforeTheTake) {
  TakeChoice second = Choice(kTake);
  second.device = 1;
  engine_->Take().Start(second);
  EXPECT_TRUE(Recording().IsRecording());
  EXPECT_EQ(engine_->Input().SelectedDevice(), 1);
  engine_->Take().Stop();

  TakeChoice missing = Choice(kTake);
  missing.device = 7;
  engine_->Take().Start(missing);
  EXPECT_EQ(warnings_, std::vector<std::string>{"No device selected!"});
  EXPECT_FALSE(Recording().IsRecording());
}

// corbelle-rec's take makes its format at Start for its rate and channels; the window's keeps the
// format its boxes set.
TEST_F(Session, TheFormatFollowsTheChoicesRateAndChannelsOnlyWhereTheChoiceAsks) {
  encoder_->SetPCMFormat(44100, 2, "", "");
  const std::string set = engine_->Output().FormatID();
  TakeChoice kept = Choice(kTake, 22050, false);
  engine_->Take().Start(kept);
  engine_->Take().Stop();
  EXPECT_EQ(engine_->Output().FormatID(), set);

  TakeChoice following = Choice(kTake, 22050, false);
  following.formatFollowsCapture = true;
  engine_->Take().Start(following);
  EXPECT_TRUE(Recording().IsRecording());
  EXPECT_EQ(engine_->Output().FormatID(), "22.05 kHz 16 Bit Mono");
}

} // namespace
} // namespace corbelle::testing
