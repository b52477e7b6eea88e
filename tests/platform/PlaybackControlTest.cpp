// The play and pause state that a playback stream's own thread waits on: what the thread sees of
// Play, Pause, the stream's end and its destruction, across two threads.
#include "platform/audio/playback/PlaybackControl.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace corbelle::platform {
namespace {

using State = PlaybackControl::State;
using namespace std::chrono_literals;

// The stream's thread: one wait, counting the device's pauses and resumes.
struct Thread {
  explicit Thread(PlaybackControl& control)
      : done(std::async(std::launch::async, [&] {
          return control.AwaitPlaying([this] { ++pauses; }, [this] { ++resumes; });
        })) {}
  bool Waiting() { return done.wait_for(0s) == std::future_status::timeout; }
  std::atomic<int> pauses{0};
  std::atomic<int> resumes{0};
  std::future<bool> done;
};

TEST(PlaybackControlTest, APausedStreamPausesItsDeviceAndWaitsForPlay) {
  PlaybackControl control;
  EXPECT_EQ(control.Current(), State::Paused);
  Thread thread(control);
  ASSERT_TRUE(test::Eventually([&] { return thread.pauses == 1; })) << "the device was not paused";
  EXPECT_TRUE(thread.Waiting()) << "it went on while paused";
  control.Play();
  EXPECT_TRUE(thread.done.get());
  EXPECT_EQ(thread.resumes, 1);

  // While it plays the thread goes on at once, and the device is left alone.
  Thread playing(control);
  EXPECT_TRUE(playing.done.get());
  EXPECT_EQ(playing.pauses + playing.resumes, 0);
}

TEST(PlaybackControlTest, QuitEndsEveryWait) {
  PlaybackControl control;
  Thread thread(control);
  ASSERT_TRUE(test::Eventually([&] { return thread.pauses == 1; }));
  auto sleeping = std::async(std::launch::async, [&] {
    return control.SleepUntil(std::chrono::steady_clock::now() + 1h);
  });
  control.Quit();
  EXPECT_FALSE(thread.done.get());
  EXPECT_EQ(thread.resumes, 0);
  ASSERT_EQ(sleeping.wait_for(5s), std::future_status::ready) << "the sleep did not end";
  EXPECT_FALSE(sleeping.get());
  EXPECT_FALSE(Thread(control).done.get());
}

TEST(PlaybackControlTest, AnEndIsKeptWhateverComesAfter) {
  PlaybackControl control;
  Thread thread(control);
  ASSERT_TRUE(test::Eventually([&] { return thread.pauses == 1; }));
  control.Finish(State::Failed, "the server went away");
  control.Play(); // wakes the wait, which finds the stream ended
  EXPECT_FALSE(thread.done.get());
  control.Pause();
  EXPECT_EQ(control.Current(), State::Failed);
  EXPECT_EQ(control.Failure(), "the server went away");
  EXPECT_TRUE(control.SleepUntil(std::chrono::steady_clock::now() + 10ms));
}

} // namespace
} // namespace corbelle::platform
