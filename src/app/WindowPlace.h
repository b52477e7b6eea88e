#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

namespace corbelle {

// Where a window goes back to: the place it was, moved as little as it takes to lie on one of the
// screens there are now. A place remembered at another scale or on a screen since removed would
// otherwise leave the window mostly off the screens.
class WindowPlace {
public:
  // The top left corner for the window's frame on the screen it overlaps most (the nearest one
  // when it overlaps none): inside that screen's area, or at its top left corner where the window
  // is larger. The window stays where it is when there are no screens.
  static QPoint OnScreens(const QRect& frame, const std::vector<QRect>& screens);
};

} // namespace corbelle
