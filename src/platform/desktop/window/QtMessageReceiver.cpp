#include "platform/desktop/window/QtMessageReceiver.h"

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace corbelle::platform {

namespace {

// Qt's event queue carries each message, and the buffer it names, from the capture thread to the
// GUI thread; ThreadSanitizer cannot see inside Qt, so the hand-off is told to it here. Nothing
// in other builds.
void HandOff(void* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(event);
#else
  (void)event;
#endif
}

void TakeOver(void* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(event);
#else
  (void)event;
#endif
}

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
  auto* event = new PostedMessageEvent(message);
  HandOff(event);
  QCoreApplication::postEvent(this, event);
}

bool QtMessageReceiver::event(QEvent* event) {
  TakeOver(event);
  if (event->type() != kPostedMessage) return QObject::event(event);
  registry_.Deliver(static_cast<PostedMessageEvent*>(event)->Message());
  return true;
}

} // namespace corbelle::platform
