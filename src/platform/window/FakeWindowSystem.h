#pragma once

#include "platform/window/WindowRegistry.h"

#include <string>
#include <vector>

namespace corbelle::platform {

// The registry with failures on request and a log of the calls that change windows.
class FakeWindowSystem final : public WindowRegistry {
public:
  WindowHandle CreateWindow(const std::string& className, const std::string& title) override;
  WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure) override;

  // The next window creation fails (returns 0).
  void FailCreateWindow() { failCreate_ = true; }
  // The call-th SetWindowProc from now on (1 = the next) fails with the given error code.
  void FailSetWindowProcAt(int call, std::uint32_t error) {
    failProcAt_ = procCalls_ + call;
    failProcError_ = error;
  }
  void PretendOtherProcess(WindowHandle window) { SetWindowProcess(window, CurrentProcess() + 1); }

  const std::vector<std::string>& Log() const { return log_; }

private:
  std::vector<std::string> log_;
  bool failCreate_ = false;
  int procCalls_ = 0;
  int failProcAt_ = 0;
  std::uint32_t failProcError_ = 0;
};

} // namespace corbelle::platform
