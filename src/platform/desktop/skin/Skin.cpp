/*
 * Applies Qt's Fusion style to the whole application, returning 0, or 1 if it's unavailable.
 */
#include "platform/desktop/skin/Skin.h"

#include <QApplication>
#include <QStyleFactory>

namespace corbelle::platform {

int Skin::SkinH_Attach() {
  QStyle* style = QStyleFactory::create("Fusion");
  if (style == nullptr) return 1;
  QApplication::setStyle(style);
  return 0;
}

} // namespace corbelle::platform
