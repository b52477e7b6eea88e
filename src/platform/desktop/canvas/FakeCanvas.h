/*
 * A canvas with a log in place of a picture: drawing calls append to it, and Calls shows them for
 * comparison with an expected list. The sizes are fixed at construction, and coordinates are
 * logged as given, without clipping to them.
 */
#pragma once

#include "platform/desktop/canvas/Canvas.h"

#include <vector>

namespace corbelle::platform {

// Records every drawing call in order; draws nothing.
class FakeCanvas final : public Canvas {
public:
  enum class Op { Clear, FillRect, SetPenColor, MoveTo, LineTo, SetPixel, SetBackColor };

  struct Call {
    Op op;
    // FillRect uses all four as left, top, right and bottom; the operations on a point use x1 and
    // y1 only.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    Color color = 0;
    // Compares every field, so an expected entry needs the zeros and the colour too.
    bool operator==(const Call&) const = default;
  };

  FakeCanvas(int width, int height);
  FakeCanvas(int width, int height, int outerWidth, int outerHeight);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int OuterWidth() const override { return outerWidth_; }
  int OuterHeight() const override { return outerHeight_; }

  Color BackColor() const override { return back_; }
  void SetBackColor(Color color) override;
  void Clear() override;
  void FillRect(int left, int top, int right, int bottom, Color color) override;
  void SetPenColor(Color color) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetPixel(int x, int y, Color color) override;

  const std::vector<Call>& Calls() const { return calls_; }
  // Empties the log only: the colours stay, so a following LineTo logs the pen set before.
  void ClearLog() { calls_.clear(); }

private:
  int width_;
  int height_;
  int outerWidth_;
  int outerHeight_;
  Color back_ = 0;
  Color pen_ = 0;
  std::vector<Call> calls_;
};

} // namespace corbelle::platform
