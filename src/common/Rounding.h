#pragma once

#include <cstdint>

namespace corbelle {

// Every conversion of a real value to an integer rounds to nearest with ties to even, as the
// recorder's arithmetic has always done (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int64_t RoundHalfEven(double value);

// The same, saturated into the range of a signed 16-bit or 32-bit integer.
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

} // namespace corbelle
