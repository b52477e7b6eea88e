/*
 * Logs each window call, then either fails it as planned or passes it on to the real registry.
 * Failed calls are therefore in the log too.
 */
#include "platform/desktop/window/FakeWindowSystem.h"

namespace corbelle::platform {

WindowHandle FakeWindowSystem::CreateWindow(const std::string& className,
                                            const std::string& title) {
  log_.push_back("CreateWindow " + className + " " + title);
  // Tests whether a failure is planned, not its code, so a planned error of 0 still fails the
  // call.
  if (const auto error = failures_.Called(Call::CreateWindow)) {
    SetLastError(*error);
    return 0;
  }
  return WindowRegistry::CreateWindow(className, title);
}

WindowProcedure FakeWindowSystem::SetWindowProc(WindowHandle window, WindowProcedure procedure) {
  log_.push_back("SetWindowProc " + std::to_string(window));
  if (const auto error = failures_.Called(Call::SetWindowProc)) {
    SetLastError(*error);
    return {};
  }
  return WindowRegistry::SetWindowProc(window, std::move(procedure));
}

} // namespace corbelle::platform
