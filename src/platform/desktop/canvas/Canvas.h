#pragma once

#include "common/Color.h"

namespace corbelle::platform {

// A picture box's drawing surface in pixel coordinates, (0, 0) at the top left of the inner area.
// Fill rectangles leave out their right and bottom edges and pen lines leave out their end point,
// so shapes that share an edge or a point never paint it twice.
class Canvas {
public:
  virtual ~Canvas() = default;

  // Inner size in pixels: what can be drawn on.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Size of the whole box, border included, as its window measures it.
  virtual int OuterWidth() const = 0;
  virtual int OuterHeight() const = 0;

  virtual Color BackColor() const = 0;
  // A new background colour also clears the picture to it, as a picture box always has.
  virtual void SetBackColor(Color color) = 0;
  // Fills the whole inner area with the background colour.
  virtual void Clear() = 0;

  // Pixels left <= x < right, top <= y < bottom; an empty or inverted rectangle paints nothing.
  virtual void FillRect(int left, int top, int right, int bottom, Color color) = 0;

  virtual void SetPenColor(Color color) = 0;
  // Moves the pen without drawing.
  virtual void MoveTo(int x, int y) = 0;
  // Draws from the pen to (x, y), that point excluded, and leaves the pen there.
  virtual void LineTo(int x, int y) = 0;

  virtual void SetPixel(int x, int y, Color color) = 0;
};

} // namespace corbelle::platform
