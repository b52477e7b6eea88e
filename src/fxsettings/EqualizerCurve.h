#pragma once

#include "common/Color.h"
#include "platform/desktop/canvas/Canvas.h"

#include <cstddef>
#include <span>
#include <vector>

namespace corbelle {

// The equalizer page's small picture of the response: one grid line per band and a curve that runs
// smoothly from band point to band point in fifths of a pixel, each short piece coloured by its
// height (boosts red, flat orange, cuts green). A band at the sliders' highest cut lies on the
// bottom edge, one at the highest boost on the top edge, one at 0 dB on the middle line.
class EqualizerCurve {
public:
  struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
  };

  static constexpr Color kBackColor = Rgb(24, 31, 44);
  static constexpr Color kGridColor = Rgb(94, 88, 66);
  static constexpr Color kFirstPointColor = Rgb(167, 158, 131);
  static constexpr Color kBoostColor = Rgb(188, 34, 1);
  static constexpr Color kFlatColor = Rgb(225, 168, 34);
  static constexpr Color kCutColor = Rgb(0, 204, 0);

  // a at t = 0, b at t = 1, between them along half a cosine, flat at both ends.
  static double CosineInterpolate(double a, double b, double t);

  // One point per band, all at (0, 0).
  void Reset(std::size_t bands);

  // Redraws the whole picture from the band sliders' positions (a slider's position is the
  // negated gain, so the top of the picture is the highest boost); highest is the largest
  // position a slider can take.
  void Draw(platform::Canvas& canvas, std::span<const int> positions, int highest);

  // Point k belongs to band k, in the canvas's pixels, as the last drawing placed them.
  const std::vector<Point>& Points() const { return points_; }

private:
  void PlacePoints(std::span<const int> positions, int highest, int step, int height);
  void DrawGrid(platform::Canvas& canvas, int height) const;
  void DrawSpan(platform::Canvas& canvas, std::size_t k, int step, int height) const;

  std::vector<Point> points_;
};

} // namespace corbelle
