/*
 * Logs each creation or procedure change first, then fails it if asked or passes it to the
 * registry, so failed calls are logged too.
 */
#include "platform/window/FakeWindowSystem.h"

namespace corbelle::platform {

WindowHandle FakeWindowSystem::CreateWindow(const std::string& className,
                                            const std::string& title) {
  log_.push_back("CreateWindow " + className + " " + title);
  if (failCreate_) {
    failCreate_ = false;
    return 0;
  }
  return WindowRegistry::CreateWindow(className, title);
}

WindowProcedure FakeWindowSystem::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
  log_.push_back("SetWindowProc " + std::to_string(window));
  // The count starts at 1, so the initial failProcAt_ of 0 matches no call.
  if (++procCalls_ == failProcAt_) {
    SetLastError(failProcError_);
    return {};
  }
  return WindowRegistry::SetWindowProc(window, std::move(procedure));
}

} // namespace corbelle::platform
