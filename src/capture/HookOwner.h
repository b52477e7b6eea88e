#pragma once

#include "capture/HookRecord.h"

#include <vector>

namespace corbelle {

// An object whose callbacks a hooked window calls. Callbacks are numbered from the last one
// backwards: ordinal 1 is the last.
struct HookOwner {
  std::vector<HookCallback> callbacks;
};

} // namespace corbelle
