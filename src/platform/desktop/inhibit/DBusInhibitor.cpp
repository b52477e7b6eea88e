#include "platform/desktop/inhibit/DBusInhibitor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

#include <limits>
#include <utility>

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
// A portal silent for this long is not waited for: the login manager is asked meanwhile.
constexpr int kPortalPatienceMs = 3000;
// An answer is awaited however late it comes: a request given up on would stay with the service
// that took it, held for nobody.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

QString Failure(const QDBusError& error) {
  return error.isValid() ? error.name() + ": " + error.message()
                         : QStringLiteral("an answer of the wrong type");
}

} // namespace

DBusInhibitor::DBusInhibitor(Connect session, Connect system, std::shared_ptr<EventLog> eventLog)
    : session_(std::move(session)), system_(std::move(system)), eventLog_(std::move(eventLog)) {}

DBusInhibitor::~DBusInhibitor() { Release(); }

bool DBusInhibitor::Inhibit(const std::string& reason) {
  if (wanted_) return true;
  wanted_ = true;
  // A request of the last take still on its way serves this one.
  if (Held() || portalPending_ || loginPending_) return true;
  reason_ = QString::fromStdString(reason);
  portalFailure_.clear();
  loginFailure_.clear();
  refusalLogged_ = false;
  if (AskPortal() || AskLoginManager()) return true;
  LogRefusals();
  return false;
}

bool DBusInhibitor::AskPortal() {
  QDBusConnection bus = session_();
  if (!bus.isConnected()) {
    portalFailure_ = "no session bus";
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
  // No window identifier: the request is the program's, not a window's.
  call << QString() << kSuspendAndIdle << QVariantMap{{"reason", reason_}};
  portalPending_ = true;
  OnAnswer(bus.asyncCall(call, kNoTimeout),
           [this](const QDBusPendingCall& answer) { PortalAnswered(answer); });
  QTimer::singleShot(kPortalPatienceMs, &context_, [this] {
    if (!portalPending_ || !wanted_ || Held() || loginPending_) return;
    portalFailure_ = "no answer in 3 s";
    if (!AskLoginManager()) LogRefusals();
  });
  return true;
}

bool DBusInhibitor::AskLoginManager() {
  QDBusConnection bus = system_();
  if (!bus.isConnected()) {
    loginFailure_ = "no system bus";
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kLoginService, kLoginPath, kLoginInterface, "Inhibit");
  call << QString("sleep:idle") << QString("Corbelle") << reason_ << QString("block");
  loginPending_ = true;
  OnAnswer(bus.asyncCall(call, kNoTimeout),
           [this](const QDBusPendingCall& answer) { LoginManagerAnswered(answer); });
  return true;
}

template <typename Handler>
void DBusInhibitor::OnAnswer(const QDBusPendingCall& call, Handler handler) {
  auto* watcher = new QDBusPendingCallWatcher(call, &context_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                   [watcher, handler](QDBusPendingCallWatcher*) {
                     handler(*watcher);
                     watcher->deleteLater();
                   });
}

void DBusInhibitor::PortalAnswered(const QDBusPendingCall& call) {
  portalPending_ = false;
  const QDBusPendingReply<QDBusObjectPath> reply = call;
  if (reply.isError() || !reply.isValid()) {
    portalFailure_ = Failure(reply.error());
    if (!wanted_ || Held() || loginPending_) return;
    if (!loginFailure_.isEmpty() || !AskLoginManager()) LogRefusals();
    return;
  }
  const QString path = reply.value().path();
  // The take ended while the answer was on its way, or the login manager holds its lock.
  if (!wanted_ || Held()) {
    ClosePortalRequest(path);
    return;
  }
  request_ = path;
}

void DBusInhibitor::LoginManagerAnswered(const QDBusPendingCall& call) {
  loginPending_ = false;
  const QDBusPendingReply<QDBusUnixFileDescriptor> reply = call;
  if (reply.isError() || !reply.isValid() || !reply.value().isValid()) {
    loginFailure_ = reply.isError() ? Failure(reply.error()) : "no descriptor in the answer";
    // A portal that has not answered in its time counts as one that did not take it.
    if (wanted_ && !Held() && !portalFailure_.isEmpty()) LogRefusals();
    return;
  }
  // A descriptor not kept is closed with its last copy, which ends the lock.
  if (!wanted_ || Held()) return;
  lock_ = reply.value();
}

void DBusInhibitor::ClosePortalRequest(const QString& path) {
  // No answer is awaited: the request ends with the call, or with the program.
  session_().send(QDBusMessage::createMethodCall(kPortalService, path, kRequestInterface, "Close"));
}

void DBusInhibitor::LogRefusals() {
  if (std::exchange(refusalLogged_, true)) return;
  eventLog_->LogError(("Recording without keeping the machine awake: the inhibit portal (" +
                       portalFailure_ + ") and the login manager (" + loginFailure_ +
                       ") did not take the request")
                          .toStdString());
}

void DBusInhibitor::Release() {
  wanted_ = false;
  if (!request_.isEmpty()) ClosePortalRequest(std::exchange(request_, QString()));
  // Closing our copy of the descriptor ends the lock.
  lock_ = QDBusUnixFileDescriptor();
}

} // namespace corbelle::platform
