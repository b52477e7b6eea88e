/*
 * Drives the player by hand: the output is a fake, so a test pulls frames from its stream and then
 * checks the position, the state and the samples. A take reaches the player through a refreshed
 * list and Load(); Play() opens the stream, so Stream() is of use only after it. Failures come
 * from the decoder, from opening the output or from a stream already playing.
 */
#include "takes/TakePlayer.h"
#include "takes/TakeList.h"

#include "TakeFixture.h"

#include "platform/audio/playback/FakePlaybackOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace corbelle {
namespace {

using State = TakePlayer::State;

class TakePlayerTest : public ::testing::Test {
protected:
  const Take& Only() {
    list_.Refresh(test::kTakes, "");
    EXPECT_EQ(list_.Takes().size(), 1u);
    return list_.Takes().front();
  }
  platform::FakePlaybackOutput::Stream& Stream() {
    EXPECT_NE(output_->Last(), nullptr) << "no stream open";
    return *output_->Last();
  }

  test::TakeFolder takes_;
  TakeList list_{takes_.folder, takes_.decoder, takes_.trash};
  std::shared_ptr<platform::FakePlaybackOutput> output_ =
      std::make_shared<platform::FakePlaybackOutput>();
  TakePlayer player_{output_, takes_.decoder};
};

TEST_F(TakePlayerTest, PlaysEveryPartInTurnAtTheTakesFormatToItsEnd) {
  takes_.Add("t-0001.wav", 3000, 100, 2);
  takes_.Add("t-0002.wav", 2000, 100, 2);
  player_.Load(Only());
  std::string reason;
  ASSERT_TRUE(player_.Play(reason)) << reason;
  EXPECT_EQ(Stream().Rate(), test::kRate);
  EXPECT_EQ(Stream().Channels(), 2);
  // The pull runs across the joint at frame 3000, leaving 1000 of the 5000 frames for the next
  // one.
  EXPECT_EQ(Stream().Pull(4000), 4000u);
  EXPECT_EQ(player_.Position(), 4000);
  EXPECT_EQ(Stream().Pull(4000), 1000u);
  const std::vector<float> played = Stream().Played();
  // 5000 frames of two samples each, so frame n starts at index 2 * n.
  ASSERT_EQ(played.size(), 10000u);
  // Part 2 starts again from its own first sample.
  EXPECT_FLOAT_EQ(played[2 * 3000], 0.0f);
  // Frame 3000 would be zero even if the tone ran on, since 3000 frames are 37.5 periods of 80.
  // Frame 3001 tells the two apart: started afresh it is about +0.039, run on it would be about
  // -0.039.
  EXPECT_NEAR(played[2 * 3001], 0.5 * std::sin(2 * std::numbers::pi * 100 / test::kRate), 1e-6);
  EXPECT_EQ(player_.Position(), 0) << "back at the start after the end";
  EXPECT_EQ(player_.CurrentState(), State::Stopped);
}

TEST_F(TakePlayerTest, PausesSeeksAndStops) {
  takes_.Add("t.wav", 8000);
  player_.Load(Only());
  std::string reason;
  ASSERT_TRUE(player_.Play(reason));
  Stream().Pull(1000);
  player_.Pause();
  EXPECT_EQ(player_.CurrentState(), State::Paused);
  EXPECT_EQ(Stream().Pull(1000), 0u) << "a paused stream plays nothing";
  EXPECT_EQ(player_.Position(), 1000);

  // A seek while paused waits for Play; while playing, it plays on from there.
  ASSERT_TRUE(player_.Seek(6000, reason));
  EXPECT_EQ(player_.Position(), 6000);
  ASSERT_TRUE(player_.Play(reason));
  Stream().Pull(500);
  EXPECT_EQ(player_.Position(), 6500);
  ASSERT_TRUE(player_.Seek(2000, reason));
  EXPECT_EQ(player_.CurrentState(), State::Playing);
  Stream().Pull(10);
  EXPECT_EQ(player_.Position(), 2010);

  player_.Stop();
  EXPECT_EQ(player_.Position(), 0);
  EXPECT_EQ(output_->Last(), nullptr) << "a stopped player holds no stream";
}

TEST_F(TakePlayerTest, SaysWhyATakeDoesNotPlay) {
  takes_.folder->Add(std::string(test::kTakes) + "/bad.wav", "junk");
  takes_.decoder->Refuse(std::string(test::kTakes) + "/bad.wav", "unknown format");
  player_.Load(Only());
  std::string reason;
  EXPECT_FALSE(player_.Play(reason));
  EXPECT_EQ(reason, "cannot play bad.wav: unknown format");
  // The take is found unreadable before an output is opened.
  EXPECT_EQ(output_->Opened(), 0);

  // Only() expects a single take, so the unreadable one has to go.
  takes_.folder->Remove(std::string(test::kTakes) + "/bad.wav");
  takes_.Add("t.wav", 8000);
  player_.Load(Only());
  output_->FailNextOpen("no sound output plays");
  EXPECT_FALSE(player_.Play(reason));
  EXPECT_EQ(reason, "no sound output plays");

  // The planned failure is used up and the take is still loaded, so the same call now plays.
  ASSERT_TRUE(player_.Play(reason));
  Stream().Pull(100);
  Stream().Fail("the sound server went away");
  EXPECT_EQ(player_.Position(), 100);
  EXPECT_EQ(player_.CurrentState(), State::Stopped);
  EXPECT_EQ(player_.TakeFailure(), "the sound server went away");
}

} // namespace
} // namespace corbelle
