/*
 * Blends three colours linearly in two halves, on float components that are rounded and limited
 * only when packed again.
 */
#include "display/modDraw.h"

#include "common/Rounding.h"

#include <algorithm>
#include <cstdint>

namespace corbelle {

namespace {

int Component(float value) {
  return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(value), 0, 255));
}

float Between(float from, float to, float half, float p) { return from + (to - from) / half * p; }

} // namespace

ColorParts SplitColor(Color colour) {
  const auto value = static_cast<std::int32_t>(colour);
  // Division truncates toward zero, unlike a shift: 0xFFFFCC00 is -13312, and -13312 / 65536 is 0,
  // where a shift would give -1 and so 255.
  return {static_cast<float>(value & 255), static_cast<float>((value / 256) & 255),
          static_cast<float>((value / 65536) & 255)};
}

Color GradientColor(float width, float position, Color startColour, Color middleColour,
                    Color endColour) {
  const float half = width / 2;
  // The exact middle counts as the second half, with p = 0, which yields middleColour itself.
  const bool firstHalf = half > position;
  const ColorParts from = SplitColor(firstHalf ? startColour : middleColour);
  const ColorParts to = SplitColor(firstHalf ? middleColour : endColour);
  const float p = firstHalf ? position : position - half;
  return Rgb(Component(Between(from.red, to.red, half, p)),
             Component(Between(from.green, to.green, half, p)),
             Component(Between(from.blue, to.blue, half, p)));
}

} // namespace corbelle
