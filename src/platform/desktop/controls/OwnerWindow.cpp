/*
 * Looks the id up among the addresses of the live top-level widgets, so a stale id is never
 * dereferenced.
 */
#include "platform/desktop/controls/OwnerWindow.h"

#include <QApplication>
#include <QWidget>

namespace corbelle::platform {

QWidget* OwnerWindow(std::uintptr_t owner) {
  if (owner == 0) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (reinterpret_cast<std::uintptr_t>(w) == owner) return w;
  return nullptr;
}

} // namespace corbelle::platform
