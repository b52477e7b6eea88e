#pragma once

#include "platform/desktop/window/WindowRegistry.h"

#include <atomic>
#include <memory>

namespace corbelle::platform {

class QtMessageReceiver;

// Delivers posted messages on the GUI thread through Qt's event loop when an application object
// exists (so modal loops go on delivering them); without one, messages wait for Pump.
class QtWindowSystem final : public WindowRegistry {
public:
  QtWindowSystem();
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

  WindowHandle CreateWindow(const std::string& className, const std::string& title) override;

protected:
  void Enqueue(const Message& message) override;

private:
  void AttachToEventLoop();

  std::unique_ptr<QtMessageReceiver> receiver_;
  std::atomic<QtMessageReceiver*> live_{nullptr};
};

} // namespace corbelle::platform
