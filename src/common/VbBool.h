#pragma once

#include <cstdint>

namespace corbelle {

// Booleans that cross the recorder's interfaces are 16-bit values: true is -1, false is 0.
using VbBool = std::int16_t;
constexpr VbBool kVbTrue = -1;
constexpr VbBool kVbFalse = 0;

constexpr VbBool ToVb(bool b) { return b ? kVbTrue : kVbFalse; }
constexpr bool FromVb(VbBool b) { return b != 0; }

} // namespace corbelle
