// The desktop asked to keep the machine awake, over private buses: a dbus-daemon started by the
// test stands for the session bus (with a small portal of the test's own, or none) and another
// for the system bus (with a login manager of the test's own). The inhibitor waits for no answer:
// the answers reach it through the event loop, which the tests run while they wait.
#include "platform/desktop/inhibit/DBusInhibitor.h"
#include "platform/system/eventlog/FakeEventLog.h"
#include "support/CoreApplication.h"
#include "support/InhibitServices.h"
#include "support/RunEventsUntil.h"

#include <QDBusArgument>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using test::FakeInhibitService;

constexpr int kWaitMs = 10000;
const QString kInhibit = "org.freedesktop.portal.Inhibit.Inhibit /org/freedesktop/portal/desktop";
const QString kClose =
    QString("org.freedesktop.portal.Request.Close ") + FakeInhibitService::kRequest;

class InhibitDBus : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::EnsureCoreApplication(); }

  static bool CallsAre(const FakeInhibitService& service, const std::vector<QString>& calls) {
    return test::RunEventsUntil([&] { return service.Calls() == calls; }, kWaitMs);
  }

  test::TempDir dir_;
  std::shared_ptr<platform::FakeEventLog> log_ = std::make_shared<platform::FakeEventLog>();
  test::InhibitServices services_;
};

TEST_F(InhibitDBus, ThePortalHoldsTheRequestUntilItIsClosed) {
  test::PrivateBus session(dir_, "session");
  auto* portal = services_.Serve(session, FakeInhibitService::Kind::Portal);
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [] { return QDBusConnection(QString()); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  EXPECT_TRUE(inhibitor.Inhibit("Recording sound")) << "held once";
  ASSERT_TRUE(CallsAre(*portal, {kInhibit})) << "the portal was not asked once";
  const QVariantList arguments = portal->Arguments(0);
  ASSERT_EQ(arguments.size(), 3);
  EXPECT_EQ(arguments[1].toUInt(), 12u) << "suspend and idle";
  EXPECT_EQ(qdbus_cast<QVariantMap>(arguments[2]).value("reason").toString(), "Recording sound");

  inhibitor.Release();
  EXPECT_TRUE(CallsAre(*portal, {kInhibit, kClose})) << "the request was not closed";
  EXPECT_TRUE(log_->Lines().empty());
}

// The portal answers only after the take has ended: the request it made for the take is
// closed as soon as the answer comes, and nothing is logged, as the portal took it.
TEST_F(InhibitDBus, AnAnswerThatComesAfterTheTakeEndedIsClosed) {
  test::PrivateBus session(dir_, "session");
  auto* portal = services_.Serve(session, FakeInhibitService::Kind::Portal);
  portal->HoldAnswers();
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [] { return QDBusConnection(QString()); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  ASSERT_TRUE(CallsAre(*portal, {kInhibit}));
  inhibitor.Release();
  portal->AnswerHeld();
  EXPECT_TRUE(CallsAre(*portal, {kInhibit, kClose})) << "the late request was left open";
  EXPECT_TRUE(log_->Lines().empty()) << log_->Lines()[0];
}

// A portal silent for seconds gives way to the login manager, which holds the take's lock; the
// portal's own answer, when it comes at last, is closed, and the end of the take ends the lock.
TEST_F(InhibitDBus, APortalThatDoesNotAnswerGivesWayToTheLoginManager) {
  test::PrivateBus session(dir_, "session");
  test::PrivateBus system(dir_, "system");
  auto* portal = services_.Serve(session, FakeInhibitService::Kind::Portal);
  auto* login = services_.Serve(system, FakeInhibitService::Kind::LoginManager);
  portal->HoldAnswers();
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [&] { return system.Connect("recorder"); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  ASSERT_TRUE(test::RunEventsUntil([&] { return login->LockHeld(); }, kWaitMs))
      << "the login manager was not asked after the portal's silence";
  // The lock is the inhibitor's once its answer has arrived, which a busy machine may delay
  // past the service's own view of it; only then is the portal's answer a late one.
  ASSERT_TRUE(test::RunEventsUntil([&] { return inhibitor.Held(); }, kWaitMs))
      << "the login manager's answer never arrived";
  portal->AnswerHeld();
  EXPECT_TRUE(CallsAre(*portal, {kInhibit, kClose})) << "the portal's late request stayed open";
  EXPECT_TRUE(login->LockHeld());
  inhibitor.Release();
  // The bus daemon closes its own copy of the descriptor once it has passed it on.
  EXPECT_TRUE(test::RunEventsUntil([&] { return !login->LockHeld(); }, kWaitMs))
      << "the lock was not closed";
  EXPECT_TRUE(log_->Lines().empty()) << log_->Lines()[0];
}

TEST_F(InhibitDBus, WithoutAPortalTheLoginManagerHoldsALock) {
  test::PrivateBus session(dir_, "session");
  test::PrivateBus system(dir_, "system");
  auto* login = services_.Serve(system, FakeInhibitService::Kind::LoginManager);
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [&] { return system.Connect("recorder"); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  ASSERT_TRUE(test::RunEventsUntil([&] { return login->LockHeld(); }, kWaitMs))
      << "the login manager holds no lock";
  ASSERT_EQ(login->Calls(), std::vector<QString>{"org.freedesktop.login1.Manager.Inhibit "
                                                 "/org/freedesktop/login1"});
  const QVariantList arguments = login->Arguments(0);
  ASSERT_EQ(arguments.size(), 4);
  EXPECT_EQ(arguments[0].toString(), "sleep:idle");
  EXPECT_EQ(arguments[3].toString(), "block");
  inhibitor.Release();
  EXPECT_TRUE(test::RunEventsUntil([&] { return !login->LockHeld(); }, kWaitMs))
      << "the lock was not closed";
}

// A lock that comes after the take ended is closed with its descriptor at once.
TEST_F(InhibitDBus, ALockThatComesAfterTheTakeEndedIsLetGo) {
  test::PrivateBus system(dir_, "system");
  auto* login = services_.Serve(system, FakeInhibitService::Kind::LoginManager);
  login->HoldAnswers();
  platform::DBusInhibitor inhibitor([] { return QDBusConnection(QString()); },
                                    [&] { return system.Connect("recorder"); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  ASSERT_TRUE(test::RunEventsUntil([&] { return login->Calls().size() == 1; }, kWaitMs));
  inhibitor.Release();
  login->AnswerHeld();
  EXPECT_TRUE(login->LockHeld()) << "the answer was not sent";
  EXPECT_TRUE(test::RunEventsUntil([&] { return !login->LockHeld(); }, kWaitMs))
      << "the late lock was kept";
}

TEST_F(InhibitDBus, NoBusIsOneLineInTheLogAndNoRequest) {
  const auto absent = [] {
    return QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "absent");
  };
  platform::DBusInhibitor inhibitor(absent, absent, log_);
  EXPECT_FALSE(inhibitor.Inhibit("Recording sound"));
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_NE(log_->Lines()[0].find("no session bus"), std::string::npos) << log_->Lines()[0];
  inhibitor.Release();
  QDBusConnection::disconnectFromBus("absent");
}

} // namespace
} // namespace corbelle
