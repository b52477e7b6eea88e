#pragma once

#include "support/ChildDaemon.h"
#include "support/TempDir.h"

#include <QDBusConnection>
#include <QStringList>

#include <string>

namespace corbelle::test {

// A private message bus: a dbus-daemon of its own listening on a socket in the test's folder,
// stopped with the object. It stands for the session bus or the system bus alike.
class PrivateBus {
public:
  // A failure to start is reported as a test failure naming the bus.
  PrivateBus(const TempDir& dir, const std::string& name);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // A connection of its own, so each side of a test talks over its own; the connection's name
  // is this bus's, as Qt hands out an open connection of the same name whatever its address.
  QDBusConnection Connect(const QString& name);
  // "unix:path=...", for a program that the test starts on this bus (DBUS_SESSION_BUS_ADDRESS).
  std::string Address() const { return "unix:path=" + socket_; }

private:
  std::string socket_;
  ChildDaemon daemon_;
  QStringList names_;
};

} // namespace corbelle::test
