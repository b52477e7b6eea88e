/*
 * Turns each drawing call into one entry at the end of calls_, with unused coordinates left at 0.
 * Only the two current colours are kept besides, so calls without a colour argument can log the
 * one in force.
 */
#include "platform/desktop/canvas/FakeCanvas.h"

namespace corbelle::platform {

FakeCanvas::FakeCanvas(int width, int height) : FakeCanvas(width, height, width, height) {}

FakeCanvas::FakeCanvas(int width, int height, int outerWidth, int outerHeight)
    : width_(width), height_(height), outerWidth_(outerWidth), outerHeight_(outerHeight) {}

void FakeCanvas::SetBackColor(Color color) {
  back_ = color;
  calls_.push_back({Op::SetBackColor, 0, 0, 0, 0, color});
}

// Logs the background of this moment; a later SetBackColor does not alter the entry.
void FakeCanvas::Clear() { calls_.push_back({Op::Clear, 0, 0, 0, 0, back_}); }

void FakeCanvas::FillRect(int left, int top, int right, int bottom, Color color) {
  calls_.push_back({Op::FillRect, left, top, right, bottom, color});
}

void FakeCanvas::SetPenColor(Color color) {
  pen_ = color;
  calls_.push_back({Op::SetPenColor, 0, 0, 0, 0, color});
}

// The entry carries the pen colour although a move draws nothing.
void FakeCanvas::MoveTo(int x, int y) { calls_.push_back({Op::MoveTo, x, y, 0, 0, pen_}); }

void FakeCanvas::LineTo(int x, int y) { calls_.push_back({Op::LineTo, x, y, 0, 0, pen_}); }

void FakeCanvas::SetPixel(int x, int y, Color color) {
  calls_.push_back({Op::SetPixel, x, y, 0, 0, color});
}

} // namespace corbelle::platform
