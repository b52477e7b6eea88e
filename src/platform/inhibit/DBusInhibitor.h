#pragma once

#include "platform/eventlog/EventLog.h"
#include "platform/inhibit/Inhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <functional>
#include <memory>

namespace corbelle::platform {

// The desktop's inhibit portal (org.freedesktop.portal.Inhibit) on the session bus, which a
// sandboxed or desktop-managed program is meant to use; where no portal answers, the login
// manager's lock (org.freedesktop.login1.Manager.Inhibit) on the system bus. The portal's request
// ends when its Request object is closed, the login manager's when the descriptor it handed over
// is closed. Neither answering is one line in the event log per Inhibit.
//
// The buses are reached only at the first Inhibit, so a program that never records never
// connects. Each call waits a few seconds at most for its answer.
class DBusInhibitor final : public Inhibitor {
public:
  using Connect = std::function<QDBusConnection()>;

  DBusInhibitor(Connect session, Connect system, std::shared_ptr<EventLog> eventLog);
  ~DBusInhibitor() override;
  DBusInhibitor(const DBusInhibitor&) = delete;
  DBusInhibitor& operator=(const DBusInhibitor&) = delete;

  bool Inhibit(const std::string& reason) override;
  void Release() override;

private:
  // "" when the request is held, else why not.
  QString AskPortal(const QString& reason);
  QString AskLoginManager(const QString& reason);

  Connect session_;
  Connect system_;
  std::shared_ptr<EventLog> eventLog_;
  QString request_;              // the portal's Request object while it holds the request
  QDBusUnixFileDescriptor lock_; // the login manager's descriptor while it holds the lock
};

} // namespace corbelle::platform
