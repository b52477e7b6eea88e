/*
 * Scales design units to pixels, rounding a rectangle's position and size each on its own.
 */
#include "app/Twips.h"

#include "common/Rounding.h"

namespace corbelle {

int Twips::ToPixels(int twips) const { return RoundToInt32(twips * dpi_ / 1440.0); }

QRect Twips::Rect(int left, int top, int width, int height) const {
  return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

} // namespace corbelle
