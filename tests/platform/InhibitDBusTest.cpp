// The desktop asked to keep the machine awake, over private buses: a dbus-daemon started by the
// test stands for the session bus (with a small portal of the test's own, or none) and another
// for the system bus (with a login manager of the test's own).
#include "platform/eventlog/FakeEventLog.h"
#include "platform/inhibit/DBusInhibitor.h"
#include "support/ChildDaemon.h"
#include "support/CoreApplication.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace corbelle {
namespace {

// A private bus: its own daemon listening on a socket in the test's folder.
class PrivateBus {
public:
  explicit PrivateBus(const test::TempDir& dir, const std::string& name)
      : socket_(dir.File(name + ".socket")), daemon_(name) {
    std::string error;
    const bool started =
        daemon_.Start("/usr/bin/dbus-daemon",
                      {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                       "--address=unix:path=" + socket_},
                      {"PATH=/usr/bin:/bin"}, dir.File(name + ".log"), &error) &&
        test::ChildDaemon::WaitUntil(name + "'s socket", "test -S '" + socket_ + "'", {&daemon_},
                                     std::chrono::seconds(30), &error);
    if (!started) ADD_FAILURE() << name << ": " << error;
  }
  ~PrivateBus() {
    for (const QString& name : names_)
      QDBusConnection::disconnectFromBus(name);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // A connection of its own, so each side of a test talks over its own; the name is this bus's,
  // as Qt hands out an open connection of the same name whatever its address.
  QDBusConnection Connect(const QString& name) {
    const QString address = QString::fromStdString("unix:path=" + socket_);
    names_ << address + "#" + name;
    return QDBusConnection::connectToBus(address, names_.back());
  }

private:
  std::string socket_;
  test::ChildDaemon daemon_;
  QStringList names_;
};

// Answers the inhibit calls of one service on its own thread (a blocking call from the test's
// thread would otherwise wait for itself) and keeps what it was asked.
class FakeService final : public QDBusVirtualObject {
public:
  enum class Kind { Portal, LoginManager };
  FakeService(Kind kind, QDBusConnection bus) : kind_(kind), bus_(std::move(bus)) {}

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(message.interface() + "." + message.member() + " " + message.path());
    arguments_.push_back(message.arguments());
    if (message.member() == "Inhibit" && kind_ == Kind::Portal) {
      connection.send(message.createReply(QVariant::fromValue(
          QDBusObjectPath("/org/freedesktop/portal/desktop/request/1_1/corbelle"))));
    } else if (message.member() == "Inhibit") {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
      held_ = ends[0];
      connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
      close(ends[1]);
    }
    return true;
  }

  std::vector<QString> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QVariantList Arguments(std::size_t call) const {
    std::lock_guard lock(mutex_);
    return arguments_.at(call);
  }
  // The login manager's end of the lock: open while a reader of it finds nothing yet, closed
  // once it reads the end of the pipe.
  bool LockHeld() const {
    char byte = 0;
    std::lock_guard lock(mutex_);
    return held_ >= 0 && read(held_, &byte, 1) < 0 && errno == EAGAIN;
  }
  ~FakeService() override {
    if (held_ >= 0) close(held_);
  }

private:
  Kind kind_;
  QDBusConnection bus_;
  mutable std::mutex mutex_;
  std::vector<QString> calls_;
  std::vector<QVariantList> arguments_;
  int held_ = -1;
};

class InhibitDBus : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::EnsureCoreApplication(); }
  // The services go once their thread has ended.
  void TearDown() override {
    thread_.quit();
    thread_.wait();
    services_.clear();
  }

  // The service on its own connection, answering on the service thread.
  FakeService* Serve(PrivateBus& bus, FakeService::Kind kind) {
    const bool portal = kind == FakeService::Kind::Portal;
    QDBusConnection connection = bus.Connect(portal ? "portal" : "login");
    auto& service = services_.emplace_back(std::make_unique<FakeService>(kind, connection));
    // Registered before it moves, so what the bus hangs on it moves along.
    EXPECT_TRUE(connection.registerVirtualObject(portal ? "/org/freedesktop/portal/desktop"
                                                        : "/org/freedesktop/login1",
                                                 service.get(), QDBusConnection::SubPath));
    service->moveToThread(&thread_);
    thread_.start();
    EXPECT_TRUE(connection.registerService(portal ? "org.freedesktop.portal.Desktop"
                                                  : "org.freedesktop.login1"));
    return service.get();
  }

  test::TempDir dir_;
  std::shared_ptr<platform::FakeEventLog> log_ = std::make_shared<platform::FakeEventLog>();
  QThread thread_;
  std::vector<std::unique_ptr<FakeService>> services_;
};

TEST_F(InhibitDBus, ThePortalHoldsTheRequestUntilItIsClosed) {
  PrivateBus session(dir_, "session");
  auto portal = Serve(session, FakeService::Kind::Portal);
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
  EXPECT_EQ(portal->Calls().back(), "org.freedesktop.portal.Request.Close "
                                    "/org/freedesktop/portal/desktop/request/1_1/corbelle");
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(InhibitDBus, WithoutAPortalTheLoginManagerHoldsALock) {
  PrivateBus session(dir_, "session");
  PrivateBus system(dir_, "system");
  auto login = Serve(system, FakeService::Kind::LoginManager);
  platform::DBusInhibitor inhibitor([&] { return session.Connect("recorder"); },
                                    [&] { return system.Connect("recorder-system"); }, log_);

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
