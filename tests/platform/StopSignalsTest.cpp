// Stop requests reach the event loop's thread as calls, in the order the signals came, from
// whichever thread took them; and the default action comes back when the watch ends.
#include "platform/system/signals/QtStopSignals.h"
#include "support/CoreApplication.h"
#include "support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <thread>
#include <vector>

namespace corbelle::platform {
namespace {

using Kind = StopSignals::Kind;

TEST(QtStopSignalsTest, SignalsArriveOnTheEventLoopsThreadInTheirOrder) {
  test::EnsureCoreApplication();
  std::vector<Kind> seen;
  std::vector<std::thread::id> threads;
  {
    QtStopSignals stop;
    ASSERT_TRUE(stop.Watch([&](Kind kind) {
      seen.push_back(kind);
      threads.push_back(std::this_thread::get_id());
    }));
    EXPECT_FALSE(stop.Requested());
    // A marker is no request to stop: a wait goes on.
    std::raise(SIGUSR1);
    EXPECT_FALSE(stop.Requested());
    std::raise(SIGINT);
    // Known at once, before the event loop has handed it on: a wait outside the loop ends.
    EXPECT_TRUE(stop.Requested());
    std::raise(SIGTERM);
    // A signal another thread takes, as a capture thread may.
    std::thread other([] { pthread_kill(pthread_self(), SIGHUP); });
    other.join();
    std::raise(SIGINT);
    EXPECT_TRUE(seen.empty()) << "a handler ran inside the signal handler";
    ASSERT_TRUE(test::RunEventsUntil([&] { return seen.size() == 5; }, 5000))
        << seen.size() << " of 5 requests arrived";
    EXPECT_EQ(seen, (std::vector<Kind>{Kind::Mark, Kind::Interrupt, Kind::Terminate, Kind::HangUp,
                                       Kind::Interrupt}));
    for (const auto thread : threads)
      EXPECT_EQ(thread, std::this_thread::get_id());
  }
  struct sigaction action {};
  ::sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL) << "the watch ended but its handler stayed";
}

} // namespace
} // namespace corbelle::platform
