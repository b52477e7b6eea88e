/*
 * Records each D-Bus call it receives and answers Inhibit with a request path or a pipe's
 * descriptor, depending on kind_. The mutex guards the records and held_, because the tests read
 * them from another thread than the one answering.
 */
#include "support/FakeInhibitService.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace corbelle::test {

FakeInhibitService::~FakeInhibitService() {
  if (held_ >= 0) close(held_);
}

QString FakeInhibitService::introspect(const QString&) const { return {}; }

bool FakeInhibitService::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
  std::lock_guard lock(mutex_);
  calls_.push_back(message.interface() + "." + message.member() + " " + message.path());
  arguments_.push_back(message.arguments());
  if (message.member() != "Inhibit") return true;
  if (kind_ == Kind::Portal) {
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kRequest))));
    return true;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  held_ = ends[0];
  connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
  // The reply carries its own duplicate. Closing this one leaves the caller's as the last writer,
  // so the pipe ends when the caller lets go.
  close(ends[1]);
  return true;
}

std::vector<QString> FakeInhibitService::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

QVariantList FakeInhibitService::Arguments(std::size_t call) const {
  std::lock_guard lock(mutex_);
  return arguments_.at(call);
}

bool FakeInhibitService::LockHeld() const {
  char byte = 0;
  std::lock_guard lock(mutex_);
  // EAGAIN means a writer is still open; a read of 0 means the lock is released.
  return held_ >= 0 && read(held_, &byte, 1) < 0 && errno == EAGAIN;
}

} // namespace corbelle::test
