#pragma once

#include "platform/desktop/window/WindowSystem.h"

#include <deque>
#include <map>
#include <mutex>

namespace corbelle::platform {

// The windows of this process and a queue of posted messages that Pump delivers on the calling
// thread. Backends that deliver through an event loop override Enqueue.
class WindowRegistry : public WindowSystem {
public:
  struct Message {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };

  WindowHandle CreateWindow(const std::string& className, const std::string& title) override;
  bool IsWindow(WindowHandle window) const override;
  ProcessId WindowProcess(WindowHandle window) const override;
  ProcessId CurrentProcess() const override;
  WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure) override;
  LResult CallWindowProc(const WindowProcedure& procedure, WindowHandle window,
                         std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
  std::uint32_t LastError() const override;

  // Delivers the messages queued so far (and those that their procedures post meanwhile);
  // returns how many were delivered.
  std::size_t Pump();
  // Calls the window's current procedure with the message; 0 when the window is gone.
  LResult Deliver(const Message& message);

  std::string WindowClass(WindowHandle window) const;
  std::string WindowTitle(WindowHandle window) const;
  std::size_t Pending() const;

protected:
  virtual void Enqueue(const Message& message);
  static void SetLastError(std::uint32_t code);
  // Lets a fake pretend that a window belongs to another process.
  void SetWindowProcess(WindowHandle window, ProcessId process);

private:
  struct Window {
    std::string className;
    std::string title;
    ProcessId process;
    WindowProcedure procedure;
  };

  mutable std::mutex mutex_;
  std::map<WindowHandle, Window> windows_;
  std::deque<Message> queue_;
  WindowHandle nextHandle_ = 0x10000;
};

} // namespace corbelle::platform
