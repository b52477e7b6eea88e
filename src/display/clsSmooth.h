#pragma once

#include <cstdint>
#include <vector>

namespace corbelle {

// Moving average over the last few values: steadies a level bar.
class clsSmooth {
public:
  // Starts empty with room for size values (at least one).
  void SmoothNew(std::int32_t size);
  void SmoothAdd(float value);
  // The mean of the values held; 0 while none is held.
  float SmoothGetMax() const;

private:
  std::vector<float> ring_;
  std::int32_t position_ = 0;
  std::int32_t count_ = 0;
};

} // namespace corbelle
