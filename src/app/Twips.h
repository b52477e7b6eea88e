#pragma once

#include <QRect>

namespace corbelle {

// Converts the window's design units (twips, 1/1440 inch) into pixels at the screen's real
// resolution: 15 twips a pixel at 96 dots per inch.
class Twips {
public:
  explicit Twips(double dotsPerInch) : dpi_(dotsPerInch) {}

  int ToPixels(int twips) const;
  QRect Rect(int left, int top, int width, int height) const;

private:
  double dpi_;
};

} // namespace corbelle
