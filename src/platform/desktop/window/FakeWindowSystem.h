#pragma once

#include "platform/desktop/window/WindowRegistry.h"
#include "platform/system/FailurePlan.h"

#include <string>
#include <vector>

namespace corbelle::platform {

// The registry with failures on request and a log of the calls that change windows.
class FakeWindowSystem final : public WindowRegistry {
public:
  enum class Call { CreateWindow, SetWindowProc };

  WindowHandle CreateWindow(const std::string& className, const std::string& title) override;
  WindowProcedure SetWindowProc(WindowHandle window, WindowProcedure procedure) override;

  // The occurrence-th call of that kind from now on (1 = the next) fails: it returns no window
  // or no procedure and leaves error as the last error.
  void FailAt(Call call, int occurrence, std::uint32_t error = 0) {
    failures_.FailAt(call, occurrence, error);
  }
  void PretendOtherProcess(WindowHandle window) { SetWindowProcess(window, CurrentProcess() + 1); }

  const std::vector<std::string>& Log() const { return log_; }

private:
  std::vector<std::string> log_;
  FailurePlan<Call, std::uint32_t> failures_;
};

} // namespace corbelle::platform
