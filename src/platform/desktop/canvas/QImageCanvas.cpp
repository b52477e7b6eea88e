/*
 * Draws straight into the rows of a 32-bit QImage and clips each write to its bounds. Rectangles
 * are filled a span at a time, while lines and single pixels go through Plot one by one. The pen
 * position left by MoveTo or LineTo is where the next LineTo starts, and the kept background
 * colour serves both Clear and the area that Resize adds.
 */
#include "platform/desktop/canvas/QImageCanvas.h"

#include "platform/desktop/canvas/LineRaster.h"

#include <algorithm>

namespace corbelle::platform {

namespace {

QRgb ToQRgb(Color c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

Color FromQRgb(QRgb rgb) { return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

QImage MakeImage(int width, int height, Color back) {
  // A negative size counts as 0 and gives a null image, for which FillRect and Plot return early.
  // Format_RGB32 holds one QRgb a pixel, which the scanLine casts rely on.
  QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image.fill(ToQRgb(back));
  return image;
}

} // namespace

// image_ is declared before the outer sizes, so it is already built when they read its clamped
// size.
QImageCanvas::QImageCanvas(int width, int height, Color back)
    : image_(MakeImage(width, height, back)), outerWidth_(image_.width()),
      outerHeight_(image_.height()), back_(back) {}

void QImageCanvas::SetBackColor(Color color) {
  back_ = color;
  Clear();
}

void QImageCanvas::Clear() { image_.fill(ToQRgb(back_)); }

void QImageCanvas::FillRect(int left, int top, int right, int bottom, Color color) {
  // Right and bottom are exclusive: left -2 and right 3 fill columns 0 to 2.
  const int x0 = std::max(left, 0);
  const int x1 = std::min(right, image_.width());
  const int y0 = std::max(top, 0);
  const int y1 = std::min(bottom, image_.height());
  if (x0 >= x1 || y0 >= y1) return;
  const QRgb rgb = ToQRgb(color);
  for (int y = y0; y < y1; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(line + x0, line + x1, rgb);
  }
}

void QImageCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void QImageCanvas::LineTo(int x, int y) {
  const QRgb rgb = ToQRgb(pen_);
  // Plot drops the points outside the image, so a line may begin or end beyond the edges.
  RasterLine(penX_, penY_, x, y, [&](int px, int py) { Plot(px, py, rgb); });
  MoveTo(x, y);
}

void QImageCanvas::SetPixel(int x, int y, Color color) { Plot(x, y, ToQRgb(color)); }

void QImageCanvas::Plot(int x, int y, QRgb rgb) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = rgb;
}

void QImageCanvas::Resize(int width, int height) {
  if (width == image_.width() && height == image_.height()) return;
  // The outer size stays as it was; SetOuterSize changes it separately.
  QImage resized = MakeImage(width, height, back_);
  const int keepWidth = std::min(resized.width(), image_.width());
  const int keepHeight = std::min(resized.height(), image_.height());
  for (int y = 0; y < keepHeight; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    std::copy(from, from + keepWidth, reinterpret_cast<QRgb*>(resized.scanLine(y)));
  }
  image_ = std::move(resized);
}

void QImageCanvas::SetOuterSize(int width, int height) {
  outerWidth_ = width;
  outerHeight_ = height;
}

Color QImageCanvas::Pixel(int x, int y) const { return FromQRgb(image_.pixel(x, y)); }

} // namespace corbelle::platform
