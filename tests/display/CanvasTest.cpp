/*
 * Checks the pixel rules that drawing code relies on: fills and lines leave out their far edge,
 * and nothing is painted outside the picture. The image canvas is judged by reading pixels back,
 * the fake by its list of calls, and the widget by a grabbed image of itself.
 */
#include "platform/desktop/canvas/FakeCanvas.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "platform/desktop/canvas/QImageCanvas.h"
#include "support/Application.h"

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kRed = Rgb(255, 0, 0);

// Scans the whole picture, so a stray pixel anywhere upsets the count, not only one near the shape
// under test.
int CountColor(const QImageCanvas& canvas, Color color) {
  int n = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      n += canvas.Pixel(x, y) == color ? 1 : 0;
  return n;
}

TEST(QImageCanvas, FillLeavesOutRightAndBottomEdgeAndClips) {
  QImageCanvas canvas(10, 6, kBlack);
  // Columns 2 to 4 and rows 1 to 3 are painted, 3 x 3 = 9 pixels.
  canvas.FillRect(2, 1, 5, 4, kRed);
  EXPECT_EQ(CountColor(canvas, kRed), 9);
  EXPECT_EQ(canvas.Pixel(2, 1), kRed);
  EXPECT_EQ(canvas.Pixel(4, 3), kRed);
  EXPECT_EQ(canvas.Pixel(5, 3), kBlack);
  EXPECT_EQ(canvas.Pixel(4, 4), kBlack);

  // Clearing paints the background over the earlier shape, without which its pixels would be
  // counted again. The oversized fill then covers just the 10 x 6 = 60 pixels there are.
  canvas.Clear();
  canvas.FillRect(-5, -5, 100, 100, kRed);
  EXPECT_EQ(CountColor(canvas, kRed), 60);
  canvas.Clear();
  canvas.FillRect(5, 1, 2, 4, kRed); // inverted: nothing
  canvas.FillRect(3, 3, 3, 5, kRed); // empty: nothing
  EXPECT_EQ(CountColor(canvas, kRed), 0);
}

TEST(QImageCanvas, LinesLeaveOutTheirEndPointAndJoinUp) {
  QImageCanvas canvas(10, 10, kBlack);
  canvas.SetPenColor(kWhite);
  canvas.MoveTo(1, 1);
  canvas.LineTo(6, 1);
  EXPECT_EQ(CountColor(canvas, kWhite), 5);
  EXPECT_EQ(canvas.Pixel(6, 1), kBlack);
  // Adds rows 1 to 4 of column 6, four pixels to the five before. Because each line omits its end,
  // joined lines paint the shared corner once.
  canvas.LineTo(6, 5); // continues from the pen, painting its old end point first
  EXPECT_EQ(canvas.Pixel(6, 1), kWhite);
  EXPECT_EQ(canvas.Pixel(6, 4), kWhite);
  EXPECT_EQ(canvas.Pixel(6, 5), kBlack);
  EXPECT_EQ(CountColor(canvas, kWhite), 9);

  canvas.Clear();
  canvas.MoveTo(0, 0);
  // The longer axis sets the count: eight rows, 0 to 7, with the end row 8 left out.
  canvas.LineTo(4, 8); // steep: one pixel per row
  EXPECT_EQ(CountColor(canvas, kWhite), 8);
  canvas.MoveTo(-20, 3);
  canvas.LineTo(30, 3); // clipped, never written outside
  EXPECT_EQ(canvas.Pixel(0, 3), kWhite);
  EXPECT_EQ(canvas.Pixel(9, 3), kWhite);
}

TEST(QImageCanvas, ResizeKeepsThePicture) {
  QImageCanvas canvas(4, 4, kWhite);
  canvas.SetPixel(1, 2, kRed);
  // Grows in width and shrinks in height at once. Row 2 is the last to survive, and the new
  // columns 4 and 5 take the background colour.
  canvas.Resize(6, 3);
  EXPECT_EQ(canvas.Pixel(1, 2), kRed);
  EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
  EXPECT_EQ(canvas.Pixel(5, 0), kWhite);

  canvas.SetBackColor(kBlack); // a new background clears the picture
  EXPECT_EQ(canvas.Pixel(1, 2), kBlack);
}

TEST(FakeCanvas, RecordsCallsWithThePenColour) {
  FakeCanvas canvas(99, 18, 103, 22);
  EXPECT_EQ(canvas.OuterWidth(), 103);
  canvas.SetPenColor(kWhite);
  canvas.MoveTo(0, 9);
  canvas.LineTo(1, 16);
  canvas.FillRect(0, 0, 3, 4, kRed);
  using Op = FakeCanvas::Op;
  // Moves and lines carry the pen colour in force at the time, a fill its own colour. Arguments a
  // call does not have are recorded as 0, so they must be 0 here for the comparison to hold.
  const std::vector<FakeCanvas::Call> expected = {{Op::SetPenColor, 0, 0, 0, 0, kWhite},
                                                  {Op::MoveTo, 0, 9, 0, 0, kWhite},
                                                  {Op::LineTo, 1, 16, 0, 0, kWhite},
                                                  {Op::FillRect, 0, 0, 3, 4, kRed}};
  EXPECT_EQ(canvas.Calls(), expected);
}

TEST(PictureBox, DrawsInsideItsBorderAndShowsThePicture) {
  // Qt needs its application object before any widget is built, so this must come before the box.
  test::EnsureApplication();
  PictureBox box;
  box.resize(103, 22);
  // The border takes two pixels on each side: 103 - 4 = 99 and 22 - 4 = 18.
  EXPECT_EQ(box.Width(), 99);
  EXPECT_EQ(box.Height(), 18);
  EXPECT_EQ(box.OuterWidth(), 103);
  box.SetBackColor(kBlack);
  box.FillRect(0, 0, 2, 2, kRed);

  const QImage shown = box.grab().toImage();
  // Drawing starts inside the border, so canvas point (0, 0) appears at the border's width in the
  // grabbed widget. The fill is two pixels wide, which puts the background two further on.
  EXPECT_EQ(shown.pixelColor(PictureBox::kBorderWidth, PictureBox::kBorderWidth),
            QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(PictureBox::kBorderWidth + 2, PictureBox::kBorderWidth),
            QColor(0, 0, 0));
  EXPECT_NE(shown.pixelColor(0, 0), QColor(255, 0, 0));

  box.SetBorder(false);
  EXPECT_EQ(box.Width(), 103);
  EXPECT_EQ(box.Pixel(1, 1), kRed); // the picture stays when the area changes
}

} // namespace
} // namespace corbelle::platform
