/*
 * Averages the latest values in a ring whose oldest entry is overwritten once it is full.
 */
#include "display/clsSmooth.h"

#include <algorithm>

namespace corbelle {

void clsSmooth::SmoothNew(std::int32_t size) {
  ring_.assign(static_cast<std::size_t>(std::max<std::int32_t>(size, 1)), 0.0f);
  position_ = 0;
  count_ = 0;
}

void clsSmooth::SmoothAdd(float value) {
  if (ring_.empty()) SmoothNew(1);
  ring_[static_cast<std::size_t>(position_)] = value;
  ++position_;
  // True only during the first filling: with room for 3, the fourth value replaces the first and
  // count_ stays 3.
  if (position_ > count_) ++count_;
  if (position_ == static_cast<std::int32_t>(ring_.size())) position_ = 0;
}

float clsSmooth::SmoothGetMax() const {
  if (count_ == 0) return 0.0f;
  float sum = 0.0f;
  for (std::int32_t i = 0; i < count_; ++i)
    sum += ring_[static_cast<std::size_t>(i)];
  return sum / static_cast<float>(count_);
}

} // namespace corbelle
