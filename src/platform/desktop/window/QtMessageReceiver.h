#pragma once

#include "platform/desktop/window/WindowRegistry.h"

#include <QEvent>
#include <QObject>

namespace corbelle::platform {

// Lives on the GUI thread and hands every posted message to the registry's window procedure.
class QtMessageReceiver final : public QObject {
public:
  explicit QtMessageReceiver(WindowRegistry& registry) : registry_(registry) {}

  // Thread-safe: Qt queues the event for the receiver's thread.
  void Post(const WindowRegistry::Message& message);

  bool event(QEvent* event) override;

private:
  WindowRegistry& registry_;
};

} // namespace corbelle::platform
