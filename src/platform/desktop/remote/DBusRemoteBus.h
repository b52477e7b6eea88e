#pragma once

#include "platform/desktop/remote/RemoteBus.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <functional>
#include <optional>

namespace corbelle::platform {

// The remote bus over QtDBus. The object is served as a virtual object, so the interface's table
// is all it needs: introspection and org.freedesktop.DBus.Properties are answered from it. A
// call is answered later (a delayed reply) and handed to the handler from the event loop, not
// from inside the bus's dispatch, so a question the call opens runs its own loop in peace.
class DBusRemoteBus final : public RemoteBus, public QDBusVirtualObject {
public:
  using Connect = std::function<QDBusConnection()>;

  // The connection is made at the first use, so a program that never serves nor calls never
  // connects.
  explicit DBusRemoteBus(Connect connect);
  ~DBusRemoteBus() override;
  DBusRemoteBus(const DBusRemoteBus&) = delete;
  DBusRemoteBus& operator=(const DBusRemoteBus&) = delete;

  std::string Serve(const std::string& busName, const std::string& path,
                    const RemoteInterface& interface, CallHandler onCall,
                    PropertyReader read) override;
  void Emit(const std::string& signal, const std::vector<std::string>& arguments) override;
  void PropertiesChanged(const std::vector<std::string>& properties) override;
  RemoteAnswer Call(const std::string& busName, const std::string& path,
                    const std::string& interface, const std::string& method,
                    const std::vector<std::string>& arguments) override;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
  QDBusConnection Bus();
  bool HandleProperties(const QDBusMessage& message, const QDBusConnection& connection);
  bool HandleCall(const QDBusMessage& message, const QDBusConnection& connection);
  QVariant Value(const std::string& property) const;

  Connect connect_;
  std::optional<QDBusConnection> bus_;
  RemoteInterface interface_;
  QString path_;
  QString busName_;
  CallHandler onCall_;
  PropertyReader read_;
};

} // namespace corbelle::platform
