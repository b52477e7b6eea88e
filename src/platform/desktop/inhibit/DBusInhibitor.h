#pragma once

#include "platform/desktop/inhibit/Inhibitor.h"
#include "platform/system/eventlog/EventLog.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <functional>
#include <memory>

namespace corbelle::platform {

// The desktop's inhibit portal (org.freedesktop.portal.Inhibit) on the session bus, which a
// sandboxed or desktop-managed program is meant to use; where no portal takes the request, the
// login manager's lock (org.freedesktop.login1.Manager.Inhibit) on the system bus. The portal's
// request ends when its Request object is closed, the login manager's when the descriptor it
// handed over is closed. Neither taking it is one line in the event log per Inhibit.
//
// Nothing waits for an answer: Inhibit sends the request and returns, and the answer arrives on
// the event loop of the thread that made the object, whenever it comes. A portal silent for a few
// seconds is not waited for: the login manager is asked too. An answer that comes after Release
// (the take ended meanwhile), or while the other service holds the request already, is closed at
// once, so no request outlives its take. The buses are reached only at the first Inhibit, so a
// program that never records never connects. An answer still on its way when the object goes
// (the program ends) is dropped: the portal drops the requests of a client that leaves the bus,
// and the lock's descriptor closes with the program.
class DBusInhibitor final : public Inhibitor {
public:
  using Connect = std::function<QDBusConnection()>;

  DBusInhibitor(Connect session, Connect system, std::shared_ptr<EventLog> eventLog);
  ~DBusInhibitor() override;
  DBusInhibitor(const DBusInhibitor&) = delete;
  DBusInhibitor& operator=(const DBusInhibitor&) = delete;

  // False when neither bus can be reached at all (logged); true when the request was sent or is
  // held already.
  bool Inhibit(const std::string& reason) override;
  void Release() override;
  // Whether a service's answer has come and holds the request now.
  bool Held() const { return !request_.isEmpty() || lock_.isValid(); }

private:
  bool AskPortal();
  bool AskLoginManager();
  void PortalAnswered(const QDBusPendingCall& call);
  void LoginManagerAnswered(const QDBusPendingCall& call);
  void ClosePortalRequest(const QString& path);
  void LogRefusals();
  template <typename Handler> void OnAnswer(const QDBusPendingCall& call, Handler handler);

  Connect session_;
  Connect system_;
  std::shared_ptr<EventLog> eventLog_;
  // The receiver of the answers and the portal's timer, so none reaches a destroyed inhibitor.
  QObject context_;
  QString reason_;
  bool wanted_ = false; // from Inhibit to Release
  bool portalPending_ = false;
  bool loginPending_ = false;
  QString portalFailure_; // why the portal did not take the last request; "" while it may yet
  QString loginFailure_;
  bool refusalLogged_ = false;   // of the last Inhibit
  QString request_;              // the portal's Request object while it holds the request
  QDBusUnixFileDescriptor lock_; // the login manager's descriptor while it holds the lock
};

} // namespace corbelle::platform
