// The desktop asked to keep the machine awake, over private buses: a dbus-daemon started by the
// test stands for the session bus (with a small portal of the test's own, or none) and another
// for the system bus (with a login manager of the test's own).
#include "platform/eventlog/FakeEventLog.h"
#include "platform/inhibit/DBusInhibitor.h"
#include "support/CoreApplication.h"
#include "support/Eventually.h"
#include "support/InhibitServices.h"

#include <QDBusArgument>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using test::FakeInhibitService;

class InhibitDBus : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::EnsureCoreApplication(); }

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
  ASSERT_EQ(portal->Calls(), std::vector<QString>{"org.freedesktop.portal.Inhibit.Inhibit "
                                                  "/org/freedesktop/portal/desktop"});
  const QVariantList arguments = portal->Arguments(0);
  ASSERT_EQ(arguments.size(), 3);
  EXPECT_EQ(arguments[1].toUInt(), 12u) << "suspend and idle";
  EXPECT_EQ(qdbus_cast<QVariantMap>(arguments[2]).value("reason").toString(), "Recording sound");

  inhibitor.Release();
  EXPECT_TRUE(test::Eventually([&] { return portal->Calls().size() == 2; }))
      << "the request was not closed";
  EXPECT_EQ(portal->Calls().back(),
            QString("org.freedesktop.portal.Request.Close ") + FakeInhibitService::kRequest);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(InhibitDBus, WithoutAPortalTheLoginManagerHoldsALock) {
  test::PrivateBus session(dir_, "session");
  test::PrivateBus system(dir_, "system");
  auto* login = services_.Serve(system, FakeInhibitService::Kind::LoginManager);
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [&] { return system.Connect("recorder"); }, log_);

  ASSERT_TRUE(inhibitor.Inhibit("Recording sound"));
  ASSERT_EQ(login->Calls(), std::vector<QString>{"org.freedesktop.login1.Manager.Inhibit "
                                                 "/org/freedesktop/login1"});
  const QVariantList arguments = login->Arguments(0);
  ASSERT_EQ(arguments.size(), 4);
  EXPECT_EQ(arguments[0].toString(), "sleep:idle");
  EXPECT_EQ(arguments[3].toString(), "block");
  EXPECT_TRUE(login->LockHeld());
  inhibitor.Release();
  // The bus daemon closes its own copy of the descriptor once it has passed it on.
  EXPECT_TRUE(test::Eventually([&] { return !login->LockHeld(); })) << "the lock was not closed";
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
