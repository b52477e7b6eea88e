/*
 * Keeps the machine awake by asking one D-Bus service and, if that fails, a second one. Inhibit
 * tries AskPortal, then AskLoginManager; each returns an empty string on success and has by then
 * stored its handle in request_ or lock_. Those two fields are the whole held state: Inhibit
 * checks them to avoid asking twice, and Release, which the destructor also calls, gives up what
 * they hold.
 */
#include "platform/inhibit/DBusInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace corbelle::platform {

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInterface[] = "org.freedesktop.portal.Inhibit";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kLoginService[] = "org.freedesktop.login1";
constexpr char kLoginPath[] = "/org/freedesktop/login1";
constexpr char kLoginInterface[] = "org.freedesktop.login1.Manager";
// The portal's flags: 4 suspending, 8 going idle.
constexpr quint32 kSuspendAndIdle = 4 | 8;
// A bus that does not answer in this time is taken as absent; Start waits for it.
constexpr int kTimeoutMs = 3000;

// A reply can be turned down without being an error, when its arguments don't have the expected
// shape; errorName is then empty and the fixed text is used.
QString Failure(const QDBusMessage& reply) {
  return reply.errorName().isEmpty() ? QStringLiteral("an answer of the wrong type")
                                     : reply.errorName() + ": " + reply.errorMessage();
}

} // namespace

DBusInhibitor::DBusInhibitor(Connect session, Connect system, std::shared_ptr<EventLog> eventLog)
    : session_(std::move(session)), system_(std::move(system)), eventLog_(std::move(eventLog)) {}

DBusInhibitor::~DBusInhibitor() { Release(); }

bool DBusInhibitor::Inhibit(const std::string& reason) {
  // Asking again would overwrite request_, and Release could then no longer close the earlier
  // request.
  if (!request_.isEmpty() || lock_.isValid()) return true;
  const QString why = QString::fromStdString(reason);
  const QString portal = AskPortal(why);
  if (portal.isEmpty()) return true;
  const QString login = AskLoginManager(why);
  if (login.isEmpty()) return true;
  eventLog_->LogError(("Recording without keeping the machine awake: the inhibit portal (" +
                       portal + ") and the login manager (" + login + ") did not take the request")
                          .toStdString());
  return false;
}

QString DBusInhibitor::AskPortal(const QString& reason) {
  QDBusConnection bus = session_();
  if (!bus.isConnected()) return "no session bus";
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
  // No window identifier: the request is the program's, not a window's.
  call << QString() << kSuspendAndIdle << QVariantMap{{"reason", reason}};
  const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
  // The type is checked before the cast because qvariant_cast yields a default value for a wrong
  // type, here an empty path, and an empty request_ means that nothing is held.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
      !reply.arguments()[0].canConvert<QDBusObjectPath>())
    return Failure(reply);
  request_ = qvariant_cast<QDBusObjectPath>(reply.arguments()[0]).path();
  return {};
}

QString DBusInhibitor::AskLoginManager(const QString& reason) {
  QDBusConnection bus = system_();
  if (!bus.isConnected()) return "no system bus";
  QDBusMessage call =
      QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginInterface, "Inhibit");
  // The login manager takes these by position: what to hold off, who asks, why, and the mode.
  call << QString("sleep:idle") << QString("Corbelle") << reason << QString("block");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
      !reply.arguments()[0].canConvert<QDBusUnixFileDescriptor>())
    return Failure(reply);
  lock_ = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments()[0]);
  // A descriptor that isn't valid leaves lock_ invalid too, so a later Inhibit starts over with
  // the portal.
  return lock_.isValid() ? QString() : QString("no descriptor in the answer");
}

void DBusInhibitor::Release() {
  if (!request_.isEmpty()) {
    // No answer is awaited: the request ends with the call, or with the program.
    session_().send(
        QDBusMessage::createMethodCall(kPortalService, request_, kRequestInterface, "Close"));
    // Cleared so that a second Release sends nothing and the next Inhibit asks afresh.
    request_.clear();
  }
  // Closing our copy of the descriptor ends the lock.
  lock_ = QDBusUnixFileDescriptor();
}

} // namespace corbelle::platform
