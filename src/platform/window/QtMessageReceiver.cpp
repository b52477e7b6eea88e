/*
 * Passes registry messages through Qt's event queue: Post wraps one in an event, and event()
 * delivers it to the registry when Qt dispatches it.
 */
#include "platform/window/QtMessageReceiver.h"

#include <QCoreApplication>

namespace corbelle::platform {

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent final : public QEvent {
public:
  explicit PostedMessageEvent(const WindowRegistry::Message& message)
      : QEvent(kPostedMessage), message_(message) {}
  const WindowRegistry::Message& Message() const { return message_; }

private:
  WindowRegistry::Message message_;
};

} // namespace

void QtMessageReceiver::Post(const WindowRegistry::Message& message) {
  // The event must come from the heap, since the queue takes ownership and deletes it after
  // delivery.
  QCoreApplication::postEvent(this, new PostedMessageEvent(message));
}

bool QtMessageReceiver::event(QEvent* event) {
  if (event->type() != kPostedMessage) return QObject::event(event);
  registry_.Deliver(static_cast<PostedMessageEvent*>(event)->Message());
  return true;
}

} // namespace corbelle::platform
