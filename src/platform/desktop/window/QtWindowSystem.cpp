#include "platform/desktop/window/QtWindowSystem.h"

#include "platform/desktop/window/QtMessageReceiver.h"

#include <QCoreApplication>
#include <QThread>

namespace corbelle::platform {

QtWindowSystem::QtWindowSystem() { AttachToEventLoop(); }

QtWindowSystem::~QtWindowSystem() { live_.store(nullptr); }

WindowHandle QtWindowSystem::CreateWindow(const std::string& className, const std::string& title) {
  // Windows are created on the GUI thread, so an application object made after this registry
  // is picked up here.
  AttachToEventLoop();
  return WindowRegistry::CreateWindow(className, title);
}

void QtWindowSystem::AttachToEventLoop() {
  if (receiver_ || QCoreApplication::instance() == nullptr) return;
  receiver_ = std::make_unique<QtMessageReceiver>(*this);
  receiver_->moveToThread(QCoreApplication::instance()->thread());
  live_.store(receiver_.get());
}

void QtWindowSystem::Enqueue(const Message& message) {
  if (QtMessageReceiver* receiver = live_.load()) {
    receiver->Post(message);
    return;
  }
  WindowRegistry::Enqueue(message);
}

} // namespace corbelle::platform
