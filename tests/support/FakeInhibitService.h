#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantList>

#include <mutex>
#include <vector>

namespace corbelle::test {

// The desktop's inhibit portal or the login manager, as far as keeping the machine awake goes:
// it answers Inhibit as the real one does (the portal with a request's path, the login manager
// with the descriptor of a lock) and keeps every call it gets. It answers on the thread it lives
// on, which must not be the caller's: a blocking call would wait for itself.
class FakeInhibitService final : public QDBusVirtualObject {
public:
  enum class Kind { Portal, LoginManager };
  static constexpr char kRequest[] = "/org/freedesktop/portal/desktop/request/1_1/corbelle";

  explicit FakeInhibitService(Kind kind) : kind_(kind) {}
  ~FakeInhibitService() override;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  // From now on the answers to Inhibit wait for AnswerHeld, as those of a service that answers
  // late; never given, the service is silent.
  void HoldAnswers();
  // Sends the answers held, and answers at once from now on.
  void AnswerHeld();

  // "interface.member path" of each call, in order.
  std::vector<QString> Calls() const;
  QVariantList Arguments(std::size_t call) const;
  // The login manager's lock: held while its pipe's reader finds nothing yet, released once it
  // reads the pipe's end.
  bool LockHeld() const;

private:
  struct Held {
    QDBusMessage call;
    QDBusConnection connection;
  };
  void Answer(const QDBusMessage& message, const QDBusConnection& connection);

  Kind kind_;
  bool holding_ = false;
  std::vector<Held> heldAnswers_;
  mutable std::mutex mutex_;
  std::vector<QString> calls_;
  std::vector<QVariantList> arguments_;
  int held_ = -1;
};

} // namespace corbelle::test
