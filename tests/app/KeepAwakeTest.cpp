// The main window keeps the machine awake while it records, over a private session bus with a
// portal of the test's own: the portal is asked at the Start and its request closed at the Stop.
// The answers reach the window through the event loop, which the tests run while they wait.
#include "AppFixture.h"

#include "platform/desktop/inhibit/DBusInhibitor.h"
#include "support/Control.h"
#include "support/InhibitServices.h"
#include "support/LocalTime.h"
#include "support/RunEventsUntil.h"

#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace corbelle::testing {
namespace {

class KeepAwake : public AppFixture {
protected:
  // The window's services, asking the desktop over the private session bus alone.
  Form1Services MakeServicesOnTheBus() {
    Form1Services window = MakeServices();
    window.engine->Take().KeepAwakeWith(std::make_shared<platform::DBusInhibitor>(
        [this] { return session_.Connect("recorder"); }, [] { return QDBusConnection(QString()); },
        eventLog_));
    return window;
  }

  // Whether the portal has had that many calls, the last of them call, while the loop runs.
  static bool PortalCalls(const test::FakeInhibitService& portal, std::size_t count,
                          const QString& call) {
    return test::RunEventsUntil(
        [&] { return portal.Calls().size() == count && portal.Calls().back() == call; }, 10000);
  }

  test::InhibitServices services_;
  test::PrivateBus session_{dir_, "session"};
};

const QString kInhibit = "org.freedesktop.portal.Inhibit.Inhibit /org/freedesktop/portal/desktop";
const QString kClose =
    QString("org.freedesktop.portal.Request.Close ") + test::FakeInhibitService::kRequest;

TEST_F(KeepAwake, ThePortalIsAskedWhileRecordingAndLetGoAtTheStop) {
  auto* portal = services_.Serve(session_, test::FakeInhibitService::Kind::Portal);
  Form1 form(MakeServicesOnTheBus());
  test::Control<QComboBox>(form, "cboDev")->setCurrentIndex(0);
  auto* startStop = test::Control<QPushButton>(form, "cmdDo");

  EXPECT_TRUE(portal->Calls().empty()) << "nothing is asked before a recording";
  startStop->click();
  ASSERT_TRUE(form.Engine().Recording().IsRecording());
  ASSERT_TRUE(PortalCalls(*portal, 1, kInhibit)) << "the portal was not asked at the Start";
  Deliver(1, Ramp(5120));
  EXPECT_EQ(portal->Calls().size(), 1u) << "one request for the whole take";

  startStop->click();
  EXPECT_TRUE(PortalCalls(*portal, 2, kClose)) << "the request was not closed at the stop";
  EXPECT_TRUE(eventLog_->Lines().empty());
}

// A take with a start time holds the request from the Start, through the wait, to its end,
// whatever ends it. The options are the remembered ones: start at 21:00, stop after a second.
TEST_F(KeepAwake, ATakeWaitingForItsStartTimeHoldsTheRequestUntilItEndsHoweverItEnds) {
  settings_->SetValue("RecordingOptions/StartAtOn", "true");
  settings_->SetValue("RecordingOptions/StartAt", "75600");
  settings_->SetValue("RecordingOptions/StopAfterOn", "true");
  settings_->SetValue("RecordingOptions/StopAfter", "1");
  auto* portal = services_.Serve(session_, test::FakeInhibitService::Kind::Portal);
  Form1 form(MakeServicesOnTheBus());
  test::Control<QComboBox>(form, "cboDev")->setCurrentIndex(0);
  auto* startStop = test::Control<QPushButton>(form, "cmdDo");
  const RecordingController& recording = form.Engine().Recording();

  const struct {
    const char* end;
    std::function<void()> ending;
  } takes[] = {
      {"the Stop button", [&] { startStop->click(); }},
      {"the timer",
       [&] {
         clock_->Advance(std::chrono::seconds(10));
         for (int block = 0; block < 20 && recording.IsRecording(); ++block)
           Deliver(1, Ramp(5120, -100));
         EXPECT_EQ(recording.EndReason(), "Stopped after 00:00:01");
       }},
      {"a lost device",
       [&] {
         waveIn_->FailForGood();
         windows_->Pump();
       }},
      {"closing the window", [&] { form.close(); }},
  };
  std::size_t calls = 0;
  for (const auto& take : takes) {
    SCOPED_TRACE("ended by " + std::string(take.end));
    clock_->Set(test::LocalTime(2026, 12, 16, 20, 59, 50));
    startStop->click();
    ASSERT_TRUE(recording.IsRecording());
    ASSERT_EQ(recording.CurrentPhase(), RecordingController::Phase::WaitingForStart);
    ASSERT_TRUE(PortalCalls(*portal, ++calls, kInhibit)) << "the waiting take asked nothing";
    take.ending();
    ASSERT_FALSE(recording.IsRecording());
    EXPECT_TRUE(PortalCalls(*portal, ++calls, kClose)) << "the request was not closed";
  }
}

} // namespace
} // namespace corbelle::testing
