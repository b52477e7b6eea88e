#pragma once

#include <cstdint>

class QWidget;

namespace corbelle::platform {

// The top-level window of this program whose opaque id a modal dialog was given as its owner;
// nothing for 0 or an id that names no such window.
QWidget* OwnerWindow(std::uintptr_t owner);

} // namespace corbelle::platform
