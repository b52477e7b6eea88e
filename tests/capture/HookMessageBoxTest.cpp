// The hook with Qt's own message boxes: the box a report shows, and a box opened inside a
// callback whose modal loop goes on delivering the window's messages.
#include "capture/MessageHook.h"
#include "platform/desktop/msgbox/QtMessageBox.h"
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/desktop/window/QtWindowSystem.h"
#include "platform/system/eventlog/FakeEventLog.h"
#include "support/Application.h"
#include "support/RunEventsUntil.h"
#include "support/WhileModal.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::LResult;
using platform::WindowHandle;

constexpr std::uint32_t kData = 960;

TEST(HookMessageBoxTest, AReportShowsAWarningBoxWithTheTextAndTitle) {
  test::EnsureApplication();
  auto windows = std::make_shared<platform::FakeWindowSystem>();
  auto log = std::make_shared<platform::FakeEventLog>();
  HookOwner owner;
  owner.callbacks.push_back([](auto&&...) {});
  MessageHook hook("WaveInRecorder", owner,
                   {windows, log, std::make_shared<platform::QtMessageBox>()});
  const platform::WindowHandle window = windows->CreateWindow("STATIC", "WAVE_IN_WINDOW");

  ASSERT_TRUE(hook.sc_Subclass(window, 0, 1, nullptr, true));
  test::WhileModal([&] { hook.sc_UnwatchMsg(window, 960, MessageHook::kWatchAfter); },
                   [](QWidget& shown) {
                     auto& box = dynamic_cast<QMessageBox&>(shown);
                     EXPECT_EQ(box.text().toStdString(), "Message &H3C0 not found in table.");
                     EXPECT_EQ(box.windowTitle().toStdString(), "Error in WaveInRecorder.zDelMsg");
                     EXPECT_EQ(box.icon(), QMessageBox::Warning);
                   });

  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0], "WaveInRecorder.zDelMsg: Message &H3C0 not found in table");
}

// A write error mid-recording: the data callback stops the recording (the window is unhooked and
// the stop's returned buffer is posted to it) and then shows its warning, whose modal loop
// delivers that buffer while the callback is still on the stack.
TEST(HookMessageBoxTest, AModalBoxInsideTheCallbackDoesNotReleaseTheRecordUnderIt) {
  test::EnsureApplication();
  auto windows = std::make_shared<platform::QtWindowSystem>();
  auto box = std::make_shared<platform::QtMessageBox>();
  HookOwner owner;
  MessageHook* hook = nullptr;
  int callbacks = 0;
  int previousCalls = 0;
  int previousCallsDuringBox = -1;
  std::size_t recordsAfterBox = 0;
  owner.callbacks.push_back([&](bool, bool&, LResult&, WindowHandle window, std::uint32_t,
                                std::uintptr_t, std::intptr_t, std::int32_t&) {
    ++callbacks;
    hook->sc_UnSubclass(window);
    windows->PostMessage(window, kData, 0, 0);
    box->Show("Write error (no disk space left?)!", "Corbelle", platform::MessageBox::kWarning);
    previousCallsDuringBox = previousCalls;
    recordsAfterBox = hook->RecordCount();
  });
  MessageHook messageHook("WaveInRecorder", owner,
                          {windows, std::make_shared<platform::FakeEventLog>(), box});
  hook = &messageHook;
  const WindowHandle window = windows->CreateWindow("STATIC", "WAVE_IN_WINDOW");
  windows->SetWindowProc(window, [&](WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
    ++previousCalls;
    return LResult{0};
  });
  ASSERT_TRUE(hook->sc_Subclass(window, 0, 1, nullptr, true));
  hook->sc_WatchMsg(window, kData, MessageHook::kWatchAfter);

  // The user reads the box while the buffer the stop posted arrives, then closes it.
  test::WhileModal(
      [&] {
        windows->PostMessage(window, kData, 0, 0);
        test::RunEventsUntil([&] { return previousCallsDuringBox >= 0; }, 20000);
      },
      [&](QWidget&) {
        EXPECT_TRUE(test::RunEventsUntil([&] { return previousCalls == 2; }, 5000))
            << "the posted buffer did not arrive while the box was open";
      });

  ASSERT_EQ(1, callbacks);
  EXPECT_EQ(2, previousCallsDuringBox); // the posted buffer arrived while the box was open
  EXPECT_EQ(1u, recordsAfterBox);       // and the callback's record outlived that delivery
  EXPECT_EQ(0u, hook->RecordCount());   // released once the callback returned
  windows->PostMessage(window, kData, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(3, previousCalls); // the window has its own procedure back
  EXPECT_EQ(1, callbacks);
}

} // namespace
} // namespace corbelle
