/*
 * Keeps the picture in an image canvas and copies it to the screen in paintEvent. Drawing goes
 * through Draw, which queues a single RepaintIfChanged for a whole run of calls; that compares the
 * canvas with shown_, the image last painted, and asks for a repaint if they differ.
 */
#include "platform/desktop/canvas/PictureBox.h"

#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

namespace corbelle::platform {

namespace {

Color ButtonFace(const QWidget& widget) {
  const QColor c = widget.palette().color(QPalette::Button);
  return Rgb(c.red(), c.green(), c.blue());
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), canvas_(0, 0) {
  // Qt then does not erase the box before a paint event, so paintEvent has to cover all of it,
  // border and picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_.SetBackColor(ButtonFace(*this));
  FitCanvas();
}

void PictureBox::SetBorder(bool sunken) {
  border_ = sunken;
  // The border changes the drawing area: a box 100 pixels wide has 96 inside it and 100 without.
  FitCanvas();
  // Asked for directly, since the border is not part of the image that RepaintIfChanged compares.
  update();
}

void PictureBox::SetBackColor(Color color) {
  Draw([&](QImageCanvas& c) { c.SetBackColor(color); });
}

const QImage& PictureBox::Picture() const {
  FitCanvas();
  return canvas_.Image();
}

Color PictureBox::Pixel(int x, int y) const {
  FitCanvas();
  return canvas_.Pixel(x, y);
}

void PictureBox::Clear() {
  Draw([&](QImageCanvas& c) { c.Clear(); });
}

void PictureBox::FillRect(int left, int top, int right, int bottom, Color color) {
  Draw([&](QImageCanvas& c) { c.FillRect(left, top, right, bottom, color); });
}

void PictureBox::LineTo(int x, int y) {
  Draw([&](QImageCanvas& c) { c.LineTo(x, y); });
}

void PictureBox::SetPixel(int x, int y, Color color) {
  Draw([&](QImageCanvas& c) { c.SetPixel(x, y, color); });
}

void PictureBox::paintEvent(QPaintEvent* /*event*/) {
  FitCanvas();
  QPainter painter(this);
  if (border_) qDrawShadePanel(&painter, rect(), palette(), true, kBorderWidth);
  shown_ = canvas_.Image();
  painter.drawImage(Inset(), Inset(), shown_);
}

void PictureBox::RepaintIfChanged() {
  // Cleared even when nothing changed, or Draw would never queue another check.
  checkPending_ = false;
  if (canvas_.Image() != shown_) update();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitCanvas();
}

void PictureBox::FitCanvas() const {
  canvas_.Resize(width() - 2 * Inset(), height() - 2 * Inset());
  canvas_.SetOuterSize(width(), height());
}

} // namespace corbelle::platform
