#include "fxsettings/EqualizerCurve.h"
#include "display/modDraw.h"
#include "platform/desktop/canvas/QImageCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace corbelle {
namespace {

using platform::QImageCanvas;

// The inner area of the page's picture box: 181 x 23 pixels less a two-pixel border. With seven
// bands the grid step is round(167 / 7) = 24, so the band points stand at x = 20, 44, ... 164.
constexpr int kWidth = 177, kHeight = 19;

Color CurveColor(int row) {
  return GradientColor(kHeight, static_cast<float>(row), EqualizerCurve::kBoostColor,
                       EqualizerCurve::kFlatColor, EqualizerCurve::kCutColor);
}

bool IsCurve(Color c) { return c != EqualizerCurve::kBackColor && c != EqualizerCurve::kGridColor; }

// Rows of column x that the curve painted.
std::vector<int> CurveRows(const QImageCanvas& canvas, int x) {
  std::vector<int> rows;
  for (int y = 0; y < canvas.Height(); ++y)
    if (IsCurve(canvas.Pixel(x, y))) rows.push_back(y);
  return rows;
}

TEST(CosineInterpolate, RunsAlongHalfACosine) {
  EXPECT_DOUBLE_EQ(EqualizerCurve::CosineInterpolate(0, 10, 0), 0);
  EXPECT_DOUBLE_EQ(EqualizerCurve::CosineInterpolate(0, 10, 1), 10);
  EXPECT_NEAR(EqualizerCurve::CosineInterpolate(0, 10, 0.5), 5, 1e-12);
  EXPECT_NEAR(EqualizerCurve::CosineInterpolate(0, 10, 0.25), 1.4645, 1e-4);
  EXPECT_NEAR(EqualizerCurve::CosineInterpolate(9.5, 0, 0.75), 1.3912, 1e-4);
}

TEST(EqualizerCurve, AllBandsFlatDrawAStraightLineThroughTheMiddle) {
  QImageCanvas canvas(kWidth, kHeight);
  EqualizerCurve curve;
  curve.Reset(7);
  curve.Draw(canvas, std::vector<int>(7, 0), 12);

  ASSERT_EQ(curve.Points().size(), 7u);
  for (std::size_t k = 0; k < 7; ++k)
    EXPECT_EQ(curve.Points()[k], (EqualizerCurve::Point{24.0 * (k + 1) - 4, 9.5})) << k;
  // The first point is set at round(9.5) = 10 and the first piece, which starts there, paints it
  // over; the pieces then run one row above (round(9.5 - 0.5)).
  EXPECT_EQ(canvas.Pixel(20, 10), CurveColor(9));
  for (int x = 20; x < 164; ++x)
    EXPECT_EQ(canvas.Pixel(x, 9), CurveColor(9)) << x;
  EXPECT_EQ(CurveRows(canvas, 20), (std::vector<int>{9, 10}));
  for (int x = 0; x < kWidth; ++x) {
    if (x == 20) continue;
    const bool onCurve = x > 20 && x < 164;
    EXPECT_EQ(CurveRows(canvas, x), onCurve ? std::vector<int>{9} : std::vector<int>{}) << x;
  }
  // A grid line per band from row 2 down to row 16.
  for (int x : {20, 92, 164}) {
    EXPECT_EQ(canvas.Pixel(x, 1), EqualizerCurve::kBackColor);
    EXPECT_EQ(canvas.Pixel(x, 2), EqualizerCurve::kGridColor);
    EXPECT_EQ(canvas.Pixel(x, 16), EqualizerCurve::kGridColor);
    EXPECT_EQ(canvas.Pixel(x, 17), EqualizerCurve::kBackColor);
  }
  EXPECT_EQ(canvas.Pixel(0, 0), EqualizerCurve::kBackColor);
}

TEST(EqualizerCurve, ABandReachesItsRowAtItsGridLineAndJoinsItsNeighboursSmoothly) {
  const struct {
    int position; // of band 3's slider; -12 is the highest boost
    int row;      // where the curve meets the band's grid line at x = 92
    Color colour;
  } cases[] = {
      {-12, 0, EqualizerCurve::kBoostColor},
      {12, 18, CurveColor(18)},
      {-6, 4, CurveColor(4)},
  };
  for (const auto& c : cases) {
    QImageCanvas canvas(kWidth, kHeight);
    EqualizerCurve curve;
    curve.Reset(7);
    std::vector<int> positions(7, 0);
    positions[3] = c.position;
    curve.Draw(canvas, positions, 12);
    EXPECT_EQ(canvas.Pixel(92, c.row), c.colour) << c.position;
    // Flat where the neighbouring bands stand, and every column of the way painted: no gaps.
    EXPECT_EQ(CurveRows(canvas, 68), std::vector<int>{9}) << c.position;
    EXPECT_EQ(CurveRows(canvas, 116), std::vector<int>{9}) << c.position;
    int previous = 9;
    for (int x = 68; x <= 116; ++x) {
      const auto rows = CurveRows(canvas, x);
      ASSERT_FALSE(rows.empty()) << c.position << " at " << x;
      // Half a cosine climbs at most a few rows a column over 24 pixels.
      EXPECT_LE(std::abs(rows.front() - previous), 2) << c.position << " at " << x;
      previous = rows.back();
    }
  }
}

TEST(EqualizerCurve, RedrawingReplacesThePicture) {
  QImageCanvas canvas(kWidth, kHeight);
  EqualizerCurve curve;
  curve.Reset(7);
  std::vector<int> positions(7, 0);
  positions[3] = -12;
  curve.Draw(canvas, positions, 12);
  curve.Draw(canvas, std::vector<int>(7, 0), 12);
  EXPECT_EQ(CurveRows(canvas, 92), std::vector<int>{9});
}

} // namespace
} // namespace corbelle
