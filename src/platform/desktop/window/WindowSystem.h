#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corbelle::platform {

// Opaque, non-zero while it names a window; 0 is no window.
using WindowHandle = std::uintptr_t;
using ProcessId = std::int64_t;
using LResult = std::intptr_t;

// A window procedure; an empty one stands for "no procedure" (a failed replacement).
using WindowProcedure = std::function<LResult(WindowHandle, std::uint32_t message,
                                              std::uintptr_t wParam, std::intptr_t lParam)>;

// Hidden message windows: a registry of windows with a replaceable procedure each, and a queue
// of posted messages that the GUI thread delivers to the window's current procedure.
class WindowSystem {
public:
  // The code of the last failure on the calling thread.
  static constexpr std::uint32_t kErrorInvalidWindow = 1400;

  virtual ~WindowSystem() = default;

  // 0 when the window cannot be created.
  virtual WindowHandle CreateWindow(const std::string& className, const std::string& title) = 0;
  virtual bool IsWindow(WindowHandle window) const = 0;
  // The process that created the window; -1 for no window.
  virtual ProcessId WindowProcess(WindowHandle window) const = 0;
  virtual ProcessId CurrentProcess() const = 0;
  // Installs a new procedure and returns the one it replaces; an empty procedure on failure,
  // with LastError telling why.
  virtual WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure) = 0;
  virtual LResult CallWindowProc(const WindowProcedure& procedure, WindowHandle window,
                                 std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) = 0;
  // Any thread may post; delivery happens later on the GUI thread. False for no window.
  virtual bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) = 0;
  virtual std::uint32_t LastError() const = 0;
};

} // namespace corbelle::platform
