#pragma once

#include "platform/desktop/window/WindowSystem.h"

#include <array>
#include <cstdint>
#include <functional>

namespace corbelle {

// A callback of a hooked window: before, handled, result, window, message, wParam, lParam and
// the user value, as the dispatch hands them over.
using HookCallback = std::function<void(
    bool before, bool& handled, platform::LResult& result, platform::WindowHandle window,
    std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, std::int32_t& userValue)>;

// Entry 0 is the count of entries in use, or -1 for every message; entries 1 to 32 hold
// message numbers, 0 marking an entry freed by a removal.
using MessageTable = std::array<std::int32_t, 33>;

// The state of one hooked window.
struct HookRecord {
  std::int32_t depth = 0;    // dispatches of this window's messages in progress
  std::int32_t shutdown = 0; // -1 once the window is unhooked
  platform::WindowHandle window = 0;
  const void* owner = nullptr;
  platform::WindowProcedure previous;
  HookCallback callback;
  MessageTable before{};
  MessageTable after{};
  std::int32_t userValue = 0;
};

} // namespace corbelle
