/*
 * Records the D-Bus calls it receives and answers Inhibit at once, or later while answers are
 * held. The handler runs on the service's thread while a test asks from its own, so one mutex
 * guards the lists, the holding flag and the pipe end. For the login manager the lock is a pipe:
 * the caller gets the writing end, and LockHeld probes the reading end kept here.
 */
#include "support/FakeInhibitService.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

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
  if (holding_)
    heldAnswers_.push_back({message, connection});
  else
    Answer(message, connection);
  return true;
}

// Called with the mutex held.
void FakeInhibitService::Answer(const QDBusMessage& message, const QDBusConnection& connection) {
  if (kind_ == Kind::Portal) {
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kRequest))));
    return;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    connection.send(message.createErrorReply(QDBusError::Failed, "no pipe"));
    return;
  }
  if (held_ >= 0) close(held_);
  held_ = ends[0];
  connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
  // The descriptor object holds its own duplicate, so this one must go: left open, it would keep
  // the pipe from reading as ended after the caller lets go.
  close(ends[1]);
}

void FakeInhibitService::HoldAnswers() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void FakeInhibitService::AnswerHeld() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  // The exchange empties the list as it hands it over, so a second AnswerHeld does not reply to
  // the same calls again.
  for (const Held& held : std::exchange(heldAnswers_, {}))
    Answer(held.call, held.connection);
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
  // The read does not block: EAGAIN means a writing end is still open, 0 that it has closed.
  // Before the first lock, and for a portal, held_ is -1 and the answer is false.
  return held_ >= 0 && read(held_, &byte, 1) < 0 && errno == EAGAIN;
}

} // namespace corbelle::test
