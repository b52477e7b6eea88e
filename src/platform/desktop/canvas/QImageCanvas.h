#pragma once

#include "platform/desktop/canvas/Canvas.h"

#include <QImage>

namespace corbelle::platform {

// A canvas that draws into an image held in memory; a picture box shows it.
class QImageCanvas final : public Canvas {
public:
  QImageCanvas(int width, int height, Color back = 0);

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  int OuterWidth() const override { return outerWidth_; }
  int OuterHeight() const override { return outerHeight_; }

  Color BackColor() const override { return back_; }
  void SetBackColor(Color color) override;
  void Clear() override;
  void FillRect(int left, int top, int right, int bottom, Color color) override;
  void SetPenColor(Color color) override { pen_ = color; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetPixel(int x, int y, Color color) override;

  // New inner size; the picture stays at the top left and new area shows the background.
  void Resize(int width, int height);
  void SetOuterSize(int width, int height);

  Color Pixel(int x, int y) const;
  const QImage& Image() const { return image_; }

private:
  void Plot(int x, int y, QRgb rgb);

  QImage image_;
  int outerWidth_;
  int outerHeight_;
  Color back_;
  Color pen_ = 0;
  int penX_ = 0;
  int penY_ = 0;
};

} // namespace corbelle::platform
