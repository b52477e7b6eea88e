/*
 * Runs a dbus-daemon on a socket file and waits up to 30 seconds for that file, so that Connect
 * finds a listener once the constructor returns. Connect notes the names it opens, and the
 * destructor drops those connections before the daemon member is destroyed.
 */
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

namespace corbelle::test {

PrivateBus::PrivateBus(const TempDir& dir, const std::string& name)
    : socket_(dir.File(name + ".socket")), daemon_(name) {
  std::string error;
  const bool started = daemon_.Start("/usr/bin/dbus-daemon",
                                     {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--address=unix:path=" + socket_},
                                     {"PATH=/usr/bin:/bin"}, dir.File(name + ".log"), &error) &&
                       ChildDaemon::WaitUntil(name + "'s socket", "test -S '" + socket_ + "'",
                                              {&daemon_}, std::chrono::seconds(30), &error);
  // This marks the test as failed without ending it, so the test still goes on with the object.
  if (!started) ADD_FAILURE() << name << ": " << error;
}

PrivateBus::~PrivateBus() {
  for (const QString& name : names_)
    QDBusConnection::disconnectFromBus(name);
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  const QString address = QString::fromStdString(Address());
  names_ << address + "#" + name;
  return QDBusConnection::connectToBus(address, names_.back());
}

} // namespace corbelle::test
