/*
 * Keeps windows with replaceable procedures and a queue of messages for them, both behind one
 * mutex. PostMessage checks the handle and calls the virtual Enqueue; here the message waits until
 * Pump removes it and Deliver looks up the window's procedure at that moment. Procedures run with
 * the mutex released, so they can post messages or replace themselves.
 */
#include "platform/desktop/window/WindowRegistry.h"

#include <unistd.h>

namespace corbelle::platform {

namespace {

// One code per thread, shared by every registry. A successful call here leaves it alone, so it
// means something only right after a failure.
thread_local std::uint32_t lastError = 0;

// What a static control does with the messages that reach it here: nothing.
LResult DefaultProcedure(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

} // namespace

WindowHandle WindowRegistry::CreateWindow(const std::string& className, const std::string& title) {
  std::lock_guard lock(mutex_);
  // Handles step by 4 and are never reused, so a stale handle never names a newer window.
  const WindowHandle handle = nextHandle_;
  nextHandle_ += 4;
  windows_.emplace(handle, Window{className, title, CurrentProcess(), DefaultProcedure});
  return handle;
}

bool WindowRegistry::IsWindow(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(window);
}

ProcessId WindowRegistry::WindowProcess(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  return it == windows_.end() ? -1 : it->second.process;
}

ProcessId WindowRegistry::CurrentProcess() const { return getpid(); }

// An empty procedure is refused because Deliver calls the stored one unchecked, and calling an
// empty std::function throws.
WindowProcedure WindowRegistry::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  if (it == windows_.end() || !procedure) {
    SetLastError(kErrorInvalidWindow);
    return {};
  }
  // After the swap the by-value parameter holds the old procedure, which the caller can chain to
  // through CallWindowProc.
  std::swap(it->second.procedure, procedure);
  return procedure;
}

LResult WindowRegistry::CallWindowProc(const WindowProcedure& procedure, WindowHandle window,
                                       std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

bool WindowRegistry::PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  // IsWindow releases the mutex before Enqueue takes it; holding it across both would deadlock, as
  // std::mutex is not recursive. Deliver therefore looks the window up again.
  if (!IsWindow(window)) {
    SetLastError(kErrorInvalidWindow);
    return false;
  }
  Enqueue(Message{window, message, wParam, lParam});
  return true;
}

std::uint32_t WindowRegistry::LastError() const { return lastError; }

void WindowRegistry::Enqueue(const Message& message) {
  std::lock_guard lock(mutex_);
  queue_.push_back(message);
}

// Returns only on finding the queue empty. If a procedure posts one message while the single
// queued one runs, the result is 2. A message whose window is not found counts too.
std::size_t WindowRegistry::Pump() {
  std::size_t delivered = 0;
  for (;;) {
    Message message;
    {
      // Held only while taking one message, since Deliver locks the same mutex.
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return delivered;
      message = queue_.front();
      queue_.pop_front();
    }
    Deliver(message);
    ++delivered;
  }
}

LResult WindowRegistry::Deliver(const Message& message) {
  WindowProcedure procedure;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(message.window);
    if (it == windows_.end()) return 0;
    // A copy: the procedure may replace itself while it runs.
    procedure = it->second.procedure;
  }
  return procedure(message.window, message.message, message.wParam, message.lParam);
}

std::string WindowRegistry::WindowClass(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.className;
}

std::string WindowRegistry::WindowTitle(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.title;
}

std::size_t WindowRegistry::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void WindowRegistry::SetLastError(std::uint32_t code) { lastError = code; }

void WindowRegistry::SetWindowProcess(WindowHandle window, ProcessId process) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  if (it != windows_.end()) it->second.process = process;
}

} // namespace corbelle::platform
