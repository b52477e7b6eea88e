/*
 * Checks that window messages are queued when posted and reach the window's procedure later, in
 * the order of posting. With the fake system, and with Qt when no application exists, delivery
 * happens in Pump; with a Qt application, the event loop delivers on the thread that runs it. The
 * tests install a procedure that logs what it receives, post numbered messages and then compare
 * the log. Others cover the error left by calls on unknown windows and the failures that the fake
 * can be told to produce.
 */
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/desktop/window/QtWindowSystem.h"
#include "support/RunEventsUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace corbelle::platform {
namespace {

struct Seen {
  std::uint32_t message;
  std::intptr_t lParam;
  std::thread::id thread;
};

// The procedure keeps a reference to the vector, which must therefore outlive the last delivery to
// the window.
WindowProcedure Recorder(std::vector<Seen>& seen) {
  return [&seen](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
    seen.push_back({message, lParam, std::this_thread::get_id()});
    return LResult{0};
  };
}

TEST(WindowRegistryTest, PumpDeliversPostedMessagesInOrderToTheCurrentProcedure) {
  FakeWindowSystem windows;
  const WindowHandle window = windows.CreateWindow("STATIC", "WAVE_IN_WINDOW");
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(windows.IsWindow(window));
  EXPECT_EQ(windows.WindowProcess(window), windows.CurrentProcess());

  std::vector<Seen> first;
  std::vector<Seen> second;
  // SetWindowProc hands back the procedure it replaces, and a new window already has one. Calling
  // that one directly bypasses the queue and the recorder, so first stays empty until the pump.
  WindowProcedure original = windows.SetWindowProc(window, Recorder(first));
  ASSERT_TRUE(original);
  EXPECT_EQ(windows.CallWindowProc(original, window, 1, 0, 0), 0);
  EXPECT_TRUE(windows.PostMessage(window, 960, 0, 1));
  EXPECT_TRUE(windows.PostMessage(window, 960, 0, 2));
  EXPECT_EQ(windows.Pump(), 2u);
  // Replaced only after the first two messages were delivered, so 961 is the one message that
  // second may see.
  windows.SetWindowProc(window, Recorder(second));
  windows.PostMessage(window, 961, 0, 3);
  windows.Pump();

  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].lParam, 1);
  EXPECT_EQ(first[1].lParam, 2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].message, 961u);
}

TEST(WindowRegistryTest, CallsOnWindowsThatDoNotExistFailWithTheWindowError) {
  FakeWindowSystem windows;
  EXPECT_FALSE(windows.IsWindow(0));
  EXPECT_FALSE(windows.PostMessage(0x42, 960, 0, 0));
  EXPECT_EQ(windows.LastError(), WindowSystem::kErrorInvalidWindow);
  // An empty procedure as the result means failure, which is why it is tested as a boolean.
  EXPECT_FALSE(windows.SetWindowProc(0x42, [](auto...) { return LResult{0}; }));
  EXPECT_EQ(windows.WindowProcess(0x42), -1);
}

TEST(WindowRegistryTest, FakeFailsTheChosenReplacementAndCreation) {
  FakeWindowSystem windows;
  const WindowHandle window = windows.CreateWindow("STATIC", "");
  // Counts from here: the second replacement fails with error 8. The first and third succeed, so
  // the failure happens once and then clears.
  windows.FailAt(FakeWindowSystem::Call::SetWindowProc, 2, 8);
  std::vector<Seen> seen;
  EXPECT_TRUE(windows.SetWindowProc(window, Recorder(seen)));
  EXPECT_FALSE(windows.SetWindowProc(window, Recorder(seen)));
  EXPECT_EQ(windows.LastError(), 8u);
  EXPECT_TRUE(windows.SetWindowProc(window, Recorder(seen)));
  windows.FailAt(FakeWindowSystem::Call::CreateWindow, 1);
  EXPECT_EQ(windows.CreateWindow("STATIC", ""), 0u);
  EXPECT_NE(windows.CreateWindow("STATIC", ""), 0u);
  windows.PretendOtherProcess(window);
  EXPECT_NE(windows.WindowProcess(window), windows.CurrentProcess());
}

TEST(QtWindowSystemTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheGuiThread) {
  // An application of this test's own, not the binary's shared one: the next test needs none.
  int argc = 1;
  // QCoreApplication keeps references to argc and argv, so they are locals declared before it and
  // outlive it.
  char name[] = "window_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtWindowSystem windows;
  const WindowHandle window = windows.CreateWindow("STATIC", "WAVE_IN_WINDOW");
  std::vector<Seen> seen;
  windows.SetWindowProc(window, Recorder(seen));

  constexpr int kCount = 200;
  std::thread poster([&] {
    for (int i = 0; i < kCount; ++i)
      windows.PostMessage(window, 960, 0, i);
  });
  // Joined before the event loop runs, so all 200 messages are waiting in the queue by then and
  // their order depends on the queue alone.
  poster.join();
  test::RunEventsUntil([&] { return static_cast<int>(seen.size()) >= kCount; }, 10000);

  // The wait ends at 200 or more; the exact count also rules out a message delivered twice.
  ASSERT_EQ(static_cast<int>(seen.size()), kCount);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(seen[static_cast<std::size_t>(i)].lParam, i);
    EXPECT_EQ(seen[static_cast<std::size_t>(i)].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(windows.Pending(), 0u);
}

TEST(QtWindowSystemTest, WithoutAnApplicationMessagesWaitForThePump) {
  QtWindowSystem windows;
  const WindowHandle window = windows.CreateWindow("STATIC", "");
  std::vector<Seen> seen;
  windows.SetWindowProc(window, Recorder(seen));
  windows.PostMessage(window, 960, 0, 5);
  // With no event loop to deliver it, the message must stay queued and not be handed over inside
  // PostMessage.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(windows.Pump(), 1u);
  ASSERT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace corbelle::platform
