/*
 * Checks rounding to whole numbers: ties go to the even neighbour, and results beyond the 16-bit
 * or 32-bit range stop at its limit instead of wrapping, while NaN gives 0.
 */
#include "common/Rounding.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(Rounding, TiesGoToEven) {
  const struct {
    double in;
    std::int64_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {2.4999, 2}, {2.5001, 3}, {58.049886, 58}, {232.2, 232}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Rounding, SaturatesNarrowTypes) {
  EXPECT_EQ(RoundToInt16(40000.0), 32767);
  EXPECT_EQ(RoundToInt16(-40000.0), -32768);
  // A tie inside the range: 32766 is the even neighbour, so the limit 32767 is not reached.
  EXPECT_EQ(RoundToInt16(32766.5), 32766);
  EXPECT_EQ(RoundToInt32(1e12), 2147483647);
  EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace
} // namespace corbelle
