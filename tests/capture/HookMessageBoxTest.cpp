// The hook with Qt's own message boxes: the box a report shows, and a box opened inside a
// callback whose modal loop goes on delivering the window's messages.
#include "capture/MessageHook.h"
#include "platform/eventlog/FakeEventLog.h"
#include "platform/msgbox/QtMessageBox.h"
#include "platform/window/FakeWindowSystem.h"
#include "platform/window/QtWindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::LResult;
using platform::WindowHandle;

constexpr std::uint32_t kData = 960;

// Clicks OK on whatever modal box shows, as a user would.
void CloseBoxesWithOk(QTimer& closer) {
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->button(QMessageBox::Ok)->click();
  });
  closer.start(20);
}

TEST(HookMessageBoxTest, AReportShowsAWarningBoxWithTheTextAndTitle) {
  int argc = 1;
  char name[] = "capture_hook_box_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  auto windows = std::make_shared<platform::FakeWindowSystem>();
  auto log = std::make_shared<platform::FakeEventLog>();
  HookOwner owner;
  owner.callbacks.push_back([](auto&&...) {});
  MessageHook hook("WaveInRecorder", owner,
                   {windows, log, std::make_shared<platform::QtMessageBox>()});
  const platform::WindowHandle window = windows->CreateWindow("STATIC", "WAVE_IN_WINDOW");

  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(20);

  ASSERT_TRUE(hook.sc_Subclass(window, 0, 1, nullptr, true));
  hook.sc_UnwatchMsg(window, 960, MessageHook::kWatchAfter);

  EXPECT_EQ(text.toStdString(), "Message &H3C0 not found in table.");
  EXPECT_EQ(title.toStdString(), "Error in WaveInRecorder.zDelMsg");
  EXPECT_EQ(icon, QMessageBox::Warning);
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0], "WaveInRecorder.zDelMsg: Message &H3C0 not found in table");
}

// A write error mid-recording: the data callback stops the recording (the window is unhooked and
// the stop's returned buffer is posted to it) and then shows its warning, whose modal loop
// delivers that buffer while the callback is still on the stack.
TEST(HookMessageBoxTest, AModalBoxInsideTheCallbackDoesNotReleaseTheRecordUnderIt) {
  int argc = 1;
  char name[] = "capture_hook_box_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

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
  QTimer closer;
  CloseBoxesWithOk(closer);

  windows->PostMessage(window, kData, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (previousCallsDuringBox < 0 && std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 50);

  ASSERT_EQ(1, callbacks);
  EXPECT_EQ(2, previousCallsDuringBox); // the posted buffer arrived while the box was open
  EXPECT_EQ(1u, recordsAfterBox);       // and the callback's record outlived that delivery
  EXPECT_EQ(0u, hook->RecordCount());   // released once the callback returned
  windows->PostMessage(window, kData, 0, 0);
  QApplication::processEvents();
  EXPECT_EQ(3, previousCalls); // the window has its own procedure back
  EXPECT_EQ(1, callbacks);
}

} // namespace
} // namespace corbelle
