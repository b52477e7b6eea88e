// The hook's warning box as the user sees it: Qt's message box with the report's text, title
// and icon.
#include "capture/MessageHook.h"
#include "platform/eventlog/FakeEventLog.h"
#include "platform/msgbox/QtMessageBox.h"
#include "platform/window/FakeWindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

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

} // namespace
} // namespace corbelle
