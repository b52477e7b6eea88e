#pragma once

#include <QRect>

namespace corbelle::platform {

// Converts the windows' design units (twips, 1/1440 inch) into pixels at the screen's real
// resolution: 15 twips a pixel at 96 dots per inch.
class Twips {
public:
  explicit Twips(double dotsPerInch) : dpi_(dotsPerInch) {}
  // At the primary screen's logical resolution (96 dpi when there is no screen).
  static Twips ForScreen();

  // Positions computed at run time may fall between whole twips.
  int ToPixels(double twips) const;
  QRect Rect(int left, int top, int width, int height) const;

private:
  double dpi_;
};

} // namespace corbelle::platform
