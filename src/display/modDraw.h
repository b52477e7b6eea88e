#pragma once

#include "common/Color.h"

namespace corbelle {

// The three components of a colour value, as the gradient computes with them.
struct ColorParts {
  float red;
  float green;
  float blue;
};

// Splits a colour by signed 32-bit division, as the recorder always has: a value with the high
// bit set does not split into its bytes (0xFFFFCC00 gives 0, 204, 0).
ColorParts SplitColor(Color colour);

// The colour at position along a gradient of the given width from startColour through
// middleColour (at width / 2) to endColour. Components beyond 0..255 (positions outside the
// width) are held at the nearer limit.
Color GradientColor(float width, float position, Color startColour, Color middleColour,
                    Color endColour);

} // namespace corbelle
