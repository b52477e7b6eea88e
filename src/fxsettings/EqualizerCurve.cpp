/*
 * Draws the equalizer's response by turning slider positions into points and joining them with
 * short coloured lines. Draw places the points first, because the grid and the spans both read
 * them. It then sets the pen on the first point, and each span draws on from where the pen was
 * left.
 */
#include "fxsettings/EqualizerCurve.h"

#include "common/Rounding.h"
#include "display/modDraw.h"

#include <cmath>

namespace corbelle {

double EqualizerCurve::CosineInterpolate(double a, double b, double t) {
  // The weight m goes from 0 to 1 with t: 0.25 gives about 0.15, 0.5 gives the midpoint.
  const double m = (1 - std::cos(t * 3.14159265358979)) / 2;
  return (1 - m) * a + m * b;
}

void EqualizerCurve::Reset(std::size_t bands) { points_.assign(bands, Point{}); }

void EqualizerCurve::Draw(platform::Canvas& canvas, std::span<const int> positions, int highest) {
  canvas.SetBackColor(kBackColor);
  const int width = canvas.Width();
  const int height = canvas.Height();
  const auto n = static_cast<int>(positions.size());
  // With no bands there is nothing to divide the width by and no first point to read.
  if (n == 0) return;
  const int step = RoundToInt32(static_cast<double>(width - 10) / n);
  PlacePoints(positions, highest, step, height);

  canvas.Clear();
  DrawGrid(canvas, height);
  const int firstX = RoundToInt32(points_[0].x);
  const int firstY = RoundToInt32(points_[0].y);
  canvas.SetPixel(firstX, firstY, kFirstPointColor);
  canvas.MoveTo(firstX, firstY);
  for (std::size_t k = 0; k + 1 < points_.size(); ++k)
    DrawSpan(canvas, k, step, height);
}

void EqualizerCurve::PlacePoints(std::span<const int> positions, int highest, int step,
                                 int height) {
  points_.resize(positions.size());
  const double middle = height / 2.0;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    // At a step of 19, nine bands stand at 15, 34 and so on up to 167.
    points_[k].x = step * static_cast<double>(k + 1) - 4;
    // Pixels count downwards, so with highest 12 and height 24, position -12 lands on 0, 0 on 12
    // and 12 on 24.
    points_[k].y = middle + (static_cast<double>(positions[k]) / highest) * middle;
  }
}

void EqualizerCurve::DrawGrid(platform::Canvas& canvas, int height) const {
  canvas.SetPenColor(kGridColor);
  for (const Point& point : points_) {
    const int x = RoundToInt32(point.x);
    canvas.MoveTo(x, 2);
    canvas.LineTo(x, height - 2);
  }
}

// From band point k to band point k + 1 in fifths of a pixel; the pen carries on from where the
// previous piece ended.
void EqualizerCurve::DrawSpan(platform::Canvas& canvas, std::size_t k, int step, int height) const {
  // The end is included so that t reaches 1 and the curve meets the next point.
  for (int j = 0; j <= 5 * step; ++j) {
    const double t = (j / 5.0) / step;
    const double v = CosineInterpolate(points_[k].y, points_[k + 1].y, t);
    const std::int32_t yy = RoundToInt32(v - 0.5);
    canvas.SetPenColor(GradientColor(static_cast<float>(height), static_cast<float>(yy),
                                     kBoostColor, kFlatColor, kCutColor));
    canvas.LineTo(RoundToInt32(points_[k].x + j / 5.0), yy);
  }
}

} // namespace corbelle
