/*
 * Serves one object on D-Bus from a table of its members and sends blocking calls to the objects
 * of other programs. Incoming messages enter at handleMessage, which splits them in two: property
 * requests are answered at once through the reader, while method calls are checked against the
 * table and then queued for the handler. A non-empty path_ marks the object as served, and Emit
 * and PropertiesChanged do nothing without it. Both directions share one connection, made at first
 * use.
 */
#include "platform/desktop/remote/DBusRemoteBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace corbelle::platform {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr char kUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
constexpr char kReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
// A call is waited for however long the other program takes: its window may be asking its user.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The value's D-Bus signature, by the alternative the variant holds.
const char* Signature(const RemoteValue& value) {
  // Indexed by the variant's alternative, so the order must follow RemoteValue: a std::int64_t is
  // alternative 2 and gives "x". The assertion below catches a missing entry but not a swapped
  // one.
  static constexpr const char* kSignatures[] = {"s", "d", "x", "ad"};
  static_assert(std::variant_size_v<RemoteValue> == std::size(kSignatures));
  return kSignatures[value.index()];
}

QVariant ToVariant(const RemoteValue& value) {
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        // Each branch must yield the Qt type that QtDBus marshals as the signature above:
        // QList<double> as "ad", qlonglong as "x". The cast matters because std::int64_t may be
        // long, a different type to Qt's type system.
        if constexpr (std::is_same_v<T, std::string>)
          return Q(v);
        else if constexpr (std::is_same_v<T, std::vector<double>>)
          return QVariant::fromValue(QList<double>(v.begin(), v.end()));
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return QVariant::fromValue(static_cast<qlonglong>(v));
        else
          return QVariant(v);
      },
      value);
}

// Only method arguments carry a direction; for signals the attribute is left out.
QString ArgumentsXml(const RemoteInterface::Member& member, bool in) {
  QString xml;
  for (const std::string& argument : member.arguments)
    xml += QString("      <arg name=\"%1\" type=\"s\"%2/>\n")
               .arg(Q(argument), in ? " direction=\"in\"" : "");
  return xml;
}

QString MembersXml(const char* kind, const std::vector<RemoteInterface::Member>& members, bool in) {
  QString xml;
  for (const auto& member : members)
    xml += QString("    <%1 name=\"%2\">\n%3    </%1>\n")
               .arg(kind, Q(member.name), ArgumentsXml(member, in));
  return xml;
}

QString PropertiesXml(const std::vector<RemoteInterface::Property>& properties) {
  QString xml;
  for (const auto& property : properties) {
    // The announced type comes from the initial value, of which only the variant alternative is
    // used here: an initial of 0.0 gives type "d".
    xml += QString("    <property name=\"%1\" type=\"%2\" access=\"read\">\n")
               .arg(Q(property.name), Signature(property.initial));
    if (!property.announced)
      xml += "      <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" "
             "value=\"false\"/>\n";
    xml += "    </property>\n";
  }
  return xml;
}

QDBusMessage ErrorReply(const QDBusMessage& call, const char* name, const QString& text) {
  return call.createErrorReply(name, text);
}

} // namespace

DBusRemoteBus::DBusRemoteBus(Connect connect) : connect_(std::move(connect)) {}

DBusRemoteBus::~DBusRemoteBus() {
  // An empty path_ means that Serve never succeeded or was never called, so there is nothing to
  // withdraw.
  if (!bus_ || path_.isEmpty()) return;
  bus_->unregisterObject(path_);
  if (!busName_.isEmpty()) bus_->unregisterService(busName_);
}

QDBusConnection DBusRemoteBus::Bus() {
  if (!bus_) bus_ = connect_();
  return *bus_;
}

// Stores the table and handlers first, then registers the object, then takes the name. A client
// that finds the name therefore finds the object behind it, ready to answer.
std::string DBusRemoteBus::Serve(const std::string& busName, const std::string& path,
                                 const RemoteInterface& interface, CallHandler onCall,
                                 PropertyReader read) {
  QDBusConnection bus = Bus();
  if (!bus.isConnected()) return "no session bus (" + bus.lastError().message().toStdString() + ")";
  interface_ = interface;
  onCall_ = std::move(onCall);
  read_ = std::move(read);
  if (!bus.registerVirtualObject(Q(path), this)) return path + " is served already";
  path_ = Q(path);
  // The first program keeps the name: a second one is told so, and never queued behind it.
  const auto reply =
      bus.interface()->registerService(Q(busName), QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    // Without the name the object is withdrawn again, and clearing path_ keeps Emit,
    // PropertiesChanged and the destructor from acting as if it were served.
    bus.unregisterObject(path_);
    path_.clear();
    return reply.isValid() ? busName + " is owned by another program"
                           : reply.error().message().toStdString();
  }
  busName_ = Q(busName);
  return {};
}

void DBusRemoteBus::Emit(const std::string& signal, const std::vector<std::string>& arguments) {
  if (path_.isEmpty()) return;
  QDBusMessage message = QDBusMessage::createSignal(path_, Q(interface_.name), Q(signal));
  for (const std::string& argument : arguments)
    message << Q(argument);
  Bus().send(message);
}

// Reads each value at the time of sending, so the caller must update its state before calling
// this. The names must be ones the reader knows, as they aren't checked against the table.
void DBusRemoteBus::PropertiesChanged(const std::vector<std::string>& properties) {
  if (path_.isEmpty() || properties.empty()) return;
  QVariantMap changed;
  for (const std::string& property : properties)
    changed.insert(Q(property), Value(property));
  QDBusMessage message =
      QDBusMessage::createSignal(path_, kPropertiesInterface, "PropertiesChanged");
  // The signal's three parts are the interface, the new values and the names of properties sent
  // without a value; that last list stays empty because each value is included.
  message << Q(interface_.name) << changed << QStringList();
  Bus().send(message);
}

RemoteAnswer DBusRemoteBus::Call(const std::string& busName, const std::string& path,
                                 const std::string& interface, const std::string& method,
                                 const std::vector<std::string>& arguments) {
  QDBusConnection bus = Bus();
  if (!bus.isConnected())
    return {kNoBus, "no session bus (" + bus.lastError().message().toStdString() + ")"};
  QDBusMessage call = QDBusMessage::createMethodCall(Q(busName), Q(path), Q(interface), Q(method));
  for (const std::string& argument : arguments)
    call << Q(argument);
  // Block waits without running the event loop, so the calling thread handles no events until the
  // reply comes.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kNoTimeout);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return {reply.errorName().toStdString(), reply.errorMessage().toStdString()};
  // Values returned by the method are dropped; an empty error is all that tells the caller of
  // success.
  return {};
}

QString DBusRemoteBus::introspect(const QString&) const {
  return QString("  <interface name=\"%1\">\n").arg(Q(interface_.name)) +
         MembersXml("method", interface_.methods, true) +
         MembersXml("signal", interface_.emitted, false) + PropertiesXml(interface_.properties) +
         "  </interface>\n";
}

// Returning true claims the message, false leaves it to QtDBus as unhandled. D-Bus lets a caller
// omit the interface, so an empty one is taken as this object's own.
bool DBusRemoteBus::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == kPropertiesInterface) return HandleProperties(message, connection);
  if (message.interface().isEmpty() || message.interface() == Q(interface_.name))
    return HandleCall(message, connection);
  return false;
}

bool DBusRemoteBus::HandleProperties(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
  const QList<QVariant> arguments = message.arguments();
  // value(0) gives an invalid variant when the argument is absent, which becomes an empty string
  // and passes the check below instead of reading out of range.
  const QString interface = arguments.value(0).toString();
  if (!interface.isEmpty() && interface != Q(interface_.name))
    return connection.send(
        ErrorReply(message, kInvalidArgs, "no interface " + interface + " at " + path_));
  if (message.member() == "GetAll") {
    QVariantMap all;
    for (const auto& property : interface_.properties)
      all.insert(Q(property.name), Value(property.name));
    return connection.send(message.createReply(QVariant(all)));
  }
  const QString name = arguments.value(1).toString();
  const bool known = std::any_of(interface_.properties.begin(), interface_.properties.end(),
                                 [&name](const auto& p) { return Q(p.name) == name; });
  // Checked before Set is refused and before the reader runs, so an unknown name gets its own
  // error and never reaches the reader.
  if (!known) return connection.send(ErrorReply(message, kUnknownProperty, "no property " + name));
  if (message.member() == "Set")
    return connection.send(ErrorReply(message, kReadOnly, name + " is read-only"));
  // Get answers with a D-Bus variant, hence the QDBusVariant wrapper around the value.
  return connection.send(
      message.createReply(QVariant::fromValue(QDBusVariant(Value(name.toStdString())))));
}

// Looks the method up by name, checks its arguments and queues the call. The result says only that
// the message was dealt with, not that the handler has run or succeeded.
bool DBusRemoteBus::HandleCall(const QDBusMessage& message, const QDBusConnection& connection) {
  const std::string member = message.member().toStdString();
  const auto method = std::find_if(interface_.methods.begin(), interface_.methods.end(),
                                   [&member](const auto& m) { return m.name == member; });
  if (method == interface_.methods.end()) return false;
  const QList<QVariant> given = message.arguments();
  std::vector<std::string> arguments;
  for (const QVariant& argument : given)
    if (argument.userType() == QMetaType::QString)
      arguments.push_back(argument.toString().toStdString());
  // Both counts are needed. For a method taking one text, a call with "a" and 5 collects one text
  // and passes the first test, but two arguments were given, so the second refuses it.
  if (arguments.size() != method->arguments.size() ||
      static_cast<std::size_t>(given.size()) != arguments.size())
    return connection.send(ErrorReply(message, kInvalidArgs,
                                      QString("%1 takes %2 text argument(s)")
                                          .arg(message.member())
                                          .arg(static_cast<int>(method->arguments.size()))));
  QDBusMessage call = message;
  // Keeps QtDBus from replying by itself once this method returns; the reply is sent by the
  // callback below.
  call.setDelayedReply(true);
  // Everything is captured by value because the message and the local variables are gone when the
  // timer fires. With this as the context object, a call still queued when the bus is destroyed is
  // dropped.
  QTimer::singleShot(0, this, [this, call, connection, member, arguments] {
    auto answered = std::make_shared<bool>(false);
    onCall_(member, arguments, [call, connection, answered](const RemoteAnswer& answer) {
      // The flag is shared by all copies of the callback, so only the first answer is sent and a
      // repeated one is ignored.
      if (std::exchange(*answered, true)) return;
      connection.send(answer.Done() ? call.createReply()
                                    : call.createErrorReply(Q(answer.error), Q(answer.message)));
    });
  });
  return true;
}

// Runs the reader on each request, with no caching. It must return the same alternative as the
// property's initial value, since introspection has announced that type.
QVariant DBusRemoteBus::Value(const std::string& property) const {
  return ToVariant(read_(property));
}

} // namespace corbelle::platform
