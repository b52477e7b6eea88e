// The clock that finds the frames a sound server dropped without a word, fed with the arrivals of
// a made-up source: steady, jittery, drifting, bursting, stalled.
#include "platform/audio/wavein/LossClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corbelle::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 44100;
constexpr auto kInterval = 100ms; // what the stream asks of the server
constexpr std::uint64_t kBlock = kRate / 10;

std::uint64_t Frames(std::chrono::milliseconds time) {
  return static_cast<std::uint64_t>(time.count()) * kRate / 1000;
}

// A source's arrivals on a clock of the test's own, and what the loss clock said of them.
class Arrivals {
public:
  // The server sends a block each every (more often than the stream asked when another client
  // asks the source for less).
  explicit Arrivals(std::chrono::milliseconds every = kInterval) : every_(every) {}

  struct Loss {
    std::uint64_t atFrame;
    std::uint64_t frames;
  };

  // Blocks at the source's pace for time; drift makes its clock fast (> 0) or slow, jitter moves
  // each arrival back and forth.
  void Steady(std::chrono::milliseconds time, double drift = 0,
              std::chrono::microseconds jitter = 0us) {
    for (std::uint64_t block = 0; block < Frames(time) / Frames(every_); ++block) {
      ahead_ += every_ / (1 + drift);
      const auto shake = (block * 7919 % 3) == 0 ? jitter : -jitter;
      Arrive(Frames(every_),
             start_ + std::chrono::duration_cast<LossClock::Clock::duration>(ahead_) + shake);
    }
  }
  // Nothing arrives for time.
  void Pause(std::chrono::milliseconds time) { ahead_ += time; }
  // time's worth of frames arrives at once, in blocks and in scraps.
  void Burst(std::chrono::milliseconds time) {
    const auto now = start_ + std::chrono::duration_cast<LossClock::Clock::duration>(ahead_);
    bool scrap = false;
    for (std::uint64_t left = Frames(time); left != 0; scrap = !scrap) {
      const std::uint64_t frames = std::min(left, scrap ? std::uint64_t{3} : kBlock);
      Arrive(frames, now);
      left -= frames;
    }
  }
  // Two blocks at once every two intervals: never one arrival that keeps pace.
  void Pairs(std::chrono::milliseconds time) {
    for (std::uint64_t pair = 0; pair < Frames(time) / (2 * kBlock); ++pair) {
      ahead_ += 2 * kInterval;
      const auto now = start_ + std::chrono::duration_cast<LossClock::Clock::duration>(ahead_);
      Arrive(kBlock, now);
      Arrive(kBlock, now);
    }
  }
  void Restart() { clock_.Restart(); }

  const std::vector<Loss>& Losses() const { return losses_; }

private:
  void Arrive(std::uint64_t frames, LossClock::Clock::time_point now) {
    if (const std::uint64_t lost = clock_.Arrived(frames, now); lost != 0)
      losses_.push_back({delivered_, lost});
    delivered_ += frames;
  }

  std::chrono::milliseconds every_;
  LossClock clock_{kRate, kInterval};
  LossClock::Clock::time_point start_ = LossClock::Clock::now();
  std::chrono::duration<double> ahead_{0};
  std::uint64_t delivered_ = 0;
  std::vector<Loss> losses_;
};

TEST(LossClockTest, SteadyJitteryAndDriftingSourcesLoseNothing) {
  struct Case {
    const char* what;
    std::chrono::milliseconds time;
    double drift;
    std::chrono::microseconds jitter;
  };
  for (const Case& source : {Case{"steady", 60s, 0, 0us}, Case{"jittery", 60s, 0, 20ms},
                             Case{"fast for an hour", 3600s, 200e-6, 2ms},
                             Case{"slow for an hour", 3600s, -200e-6, 2ms}}) {
    Arrivals arrivals;
    arrivals.Steady(source.time, source.drift, source.jitter);
    EXPECT_TRUE(arrivals.Losses().empty()) << source.what;
  }
}

// A stall of three seconds, of which the server held some: what it did not hold is missing after
// what it held, said before the first arrival at the source's pace (or with the stream's first
// arrival after the stall, which came late, when the server held nothing). The same where the
// server sends ten times as often as the stream asked.
TEST(LossClockTest, AStallLosesWhatTheServerDidNotHoldWhereItIsMissing) {
  constexpr auto kStall = 3000ms;
  for (const auto every : {kInterval, kInterval / 10}) {
    for (const auto held : {kStall, 1000ms, 0ms}) {
      SCOPED_TRACE(std::to_string(every.count()) + " ms blocks, held " +
                   std::to_string(held.count()) + " ms");
      Arrivals arrivals(every);
      arrivals.Steady(2s);
      arrivals.Pause(kStall);
      arrivals.Burst(held);
      arrivals.Steady(2s);
      if (held == kStall) {
        EXPECT_TRUE(arrivals.Losses().empty());
        continue;
      }
      ASSERT_EQ(arrivals.Losses().size(), 1u);
      EXPECT_GE(arrivals.Losses()[0].atFrame, Frames(2s + held));
      EXPECT_LE(arrivals.Losses()[0].atFrame, Frames(2s + held + every));
      EXPECT_NEAR(static_cast<double>(arrivals.Losses()[0].frames),
                  static_cast<double>(Frames(kStall - held)), 2);
    }
  }
}

TEST(LossClockTest, ALossAmongArrivalsThatNeverKeepPaceIsSaidWithinASecond) {
  Arrivals arrivals;
  arrivals.Pairs(2s);
  arrivals.Pause(2s);
  arrivals.Pairs(2s);
  ASSERT_EQ(arrivals.Losses().size(), 1u);
  EXPECT_LE(arrivals.Losses()[0].atFrame, Frames(3s) + 2 * kBlock);
  // Such arrivals are a block apart from the clock by turns: the count is good to a block.
  EXPECT_NEAR(static_cast<double>(arrivals.Losses()[0].frames), static_cast<double>(Frames(2s)),
              kBlock);
}

TEST(LossClockTest, ASourceThatSendsSecondsAtOnceLosesNothing) {
  Arrivals arrivals;
  for (int block = 0; block < 20; ++block) {
    arrivals.Pause(1500ms);
    arrivals.Burst(1500ms);
  }
  EXPECT_TRUE(arrivals.Losses().empty());
}

TEST(LossClockTest, TheTimeBeforeARestartIsNoLoss) {
  Arrivals arrivals;
  arrivals.Steady(1s);
  arrivals.Restart();
  arrivals.Pause(5s);
  arrivals.Steady(1s);
  EXPECT_TRUE(arrivals.Losses().empty());
}

} // namespace
} // namespace corbelle::platform
