/*
 * Scales design units by the screen's dots per inch and rounds to whole pixels.
 */
#include "platform/desktop/controls/Twips.h"

#include "common/Rounding.h"

#include <QGuiApplication>
#include <QScreen>

namespace corbelle::platform {

Twips Twips::ForScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return Twips(screen != nullptr ? screen->logicalDotsPerInch() : 96.0);
}

// At 192 dpi, 15 twips give 15 * 192 / 1440 = 2 pixels.
int Twips::ToPixels(double twips) const { return RoundToInt32(twips * dpi_ / 1440.0); }

QRect Twips::Rect(int left, int top, int width, int height) const {
  return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

} // namespace corbelle::platform
