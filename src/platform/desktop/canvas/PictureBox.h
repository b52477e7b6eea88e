#pragma once

#include "platform/desktop/canvas/Canvas.h"
#include "platform/desktop/canvas/QImageCanvas.h"

#include <QWidget>

namespace corbelle::platform {

// A picture box: a child window that is itself a canvas. Everything drawn lands in an image that
// the box shows whenever it repaints, so the picture survives being covered and uncovered. By
// default it has a sunken two-pixel border, inside which the drawing area lies, and the button-face
// colour as background.
class PictureBox : public QWidget, public Canvas {
public:
  static constexpr int kBorderWidth = 2;

  explicit PictureBox(QWidget* parent = nullptr);

  // With no border the drawing area is the whole box.
  void SetBorder(bool sunken);
  bool HasBorder() const { return border_; }

  // The picture as it is now, without the border.
  const QImage& Picture() const;
  Color Pixel(int x, int y) const;

  int Width() const override { return width() - 2 * Inset(); }
  int Height() const override { return height() - 2 * Inset(); }
  int OuterWidth() const override { return width(); }
  int OuterHeight() const override { return height(); }

  Color BackColor() const override { return canvas_.BackColor(); }
  void SetBackColor(Color color) override;
  void Clear() override;
  void FillRect(int left, int top, int right, int bottom, Color color) override;
  void SetPenColor(Color color) override { canvas_.SetPenColor(color); }
  void MoveTo(int x, int y) override { canvas_.MoveTo(x, y); }
  void LineTo(int x, int y) override;
  void SetPixel(int x, int y, Color color) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int Inset() const { return border_ ? kBorderWidth : 0; }
  // A hidden widget receives its resize event only when shown, so the image follows the widget's
  // size whenever it is drawn on or read.
  void FitCanvas() const;
  template <typename Op> void Draw(Op&& op) {
    FitCanvas();
    op(canvas_);
    // A drawing is hundreds of pen steps, and a display tick often draws the picture it already
    // shows; the box looks once the drawing is over and repaints only what changed.
    if (!checkPending_) {
      checkPending_ = true;
      QMetaObject::invokeMethod(
          this, [this] { RepaintIfChanged(); }, Qt::QueuedConnection);
    }
  }
  void RepaintIfChanged();

  mutable QImageCanvas canvas_;
  bool border_ = true;
  bool checkPending_ = false;
  QImage shown_; // what the last repaint put on the screen
};

} // namespace corbelle::platform
