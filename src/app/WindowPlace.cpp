#include "app/WindowPlace.h"

#include <algorithm>
#include <cstdint>

namespace corbelle {

namespace {

std::int64_t Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : std::int64_t{both.width()} * both.height();
}

// How far a point lies outside a rectangle, in steps along both axes.
int Distance(const QPoint& point, const QRect& rect) {
  const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
  const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
  return dx + dy;
}

// The start of a span of the given length within [low, low + room), at low where it is longer.
int Clamp(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

} // namespace

QPoint WindowPlace::OnScreens(const QRect& frame, const std::vector<QRect>& screens) {
  if (screens.empty()) return frame.topLeft();
  const auto best =
      std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        const auto overlapA = Overlap(frame, a);
        const auto overlapB = Overlap(frame, b);
        if (overlapA != overlapB) return overlapA < overlapB;
        return Distance(frame.center(), a) > Distance(frame.center(), b);
      });
  return {Clamp(frame.x(), frame.width(), best->x(), best->width()),
          Clamp(frame.y(), frame.height(), best->y(), best->height())};
}

} // namespace corbelle
