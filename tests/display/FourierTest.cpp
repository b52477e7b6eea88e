/*
 * Checks the Fourier transform through its one-based setters and getters, first on tiny inputs
 * with results known by hand, then against a direct sum. The size has to be set first, then the
 * inputs, then the outputs are read. The first read after a write transforms the data in place,
 * and further reads return the same results. Calls that break the size or index rules must raise
 * error 380 or 381.
 */
#include "display/clsFourier.h"

#include "support/Raises.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

constexpr double kTol = 1e-9;

using test::Raises;

constexpr char kBadSize[] = "Number of samples must be a positive value of the form 2 ^ n";
constexpr char kBadIndex[] = "Index out of range or number of samples unknown";

// 1 is refused too, although it is 2 to the power 0; the smallest size accepted is 2.
TEST(clsFourier, RefusesSizesThatAreNoPowerOfTwo) {
  clsFourier f;
  for (int n : {1, 0, -4, 6, 1000})
    EXPECT_TRUE(Raises([&] { f.NumberOfSamples(n); }, 380, kBadSize)) << n;
  // Nothing was stored: the size is still unknown.
  EXPECT_TRUE(Raises([&] { f.RealIn(1, 1.0); }, 381, kBadIndex));

  f.NumberOfSamples(2);
  f.RealIn(1, 2.0);
  f.RealIn(2, 4.0);
  EXPECT_NEAR(f.RealOut(1), 3.0, kTol); // one pass: (1 + 2, 1 - 2)
  EXPECT_NEAR(f.RealOut(2), -1.0, kTol);
}

TEST(clsFourier, RefusesIndicesOutsideOneToN) {
  clsFourier f;
  // Before a size is set, no index is valid, not even 1.
  EXPECT_TRUE(Raises([&] { f.RealOut(1); }, 381, kBadIndex));
  EXPECT_TRUE(Raises([&] { f.ComplexOut(1); }, 381, kBadIndex));
  f.NumberOfSamples(8);
  EXPECT_TRUE(Raises([&] { f.RealIn(0, 1.0); }, 381, kBadIndex));
  EXPECT_TRUE(Raises([&] { f.RealIn(9, 1.0); }, 381, kBadIndex));
  EXPECT_TRUE(Raises([&] { f.ImagIn(9, 1.0); }, 381, kBadIndex));
  EXPECT_TRUE(Raises([&] { f.ImagOut(0); }, 381, kBadIndex));
  EXPECT_TRUE(Raises([&] { f.RealOut(9); }, 381, kBadIndex));
}

TEST(clsFourier, HalvesInputsWithoutWindow) {
  clsFourier f;
  f.NumberOfSamples(8);
  for (int k = 1; k <= 8; ++k)
    f.RealIn(k, 2.0);
  // Eight inputs of 2 count as 1 each and add up to 8, so the sum is not divided by the size.
  EXPECT_NEAR(f.RealOut(1), 8.0, kTol);
  for (int k = 2; k <= 8; ++k)
    EXPECT_NEAR(f.ComplexOut(k), 0.0, kTol) << k;

  // A new size also clears the inputs. Only the first is written here, and the flat result of 1
  // holds only if the other three are zero.
  f.NumberOfSamples(4);
  f.RealIn(1, 2.0);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(f.ComplexOut(k), 1.0, kTol) << k;
}

TEST(clsFourier, ExponentIsPositive) {
  clsFourier f;
  f.NumberOfSamples(4);
  // Input 2 is time step 1, so output 2 gets exp(+2 pi i / 4) = i and output 4 gets -i. A negative
  // exponent would swap the two signs.
  f.RealIn(2, 2.0);
  EXPECT_NEAR(f.RealOut(2), 0.0, kTol);
  EXPECT_NEAR(f.ImagOut(2), 1.0, kTol);
  EXPECT_NEAR(f.ImagOut(4), -1.0, kTol);
}

TEST(clsFourier, ImagInIsStoredUnhalvedAndRealInClearsIt) {
  clsFourier f;
  f.NumberOfSamples(4);
  // RealIn has to come before ImagIn for the same index, since it would wipe the imaginary part.
  f.RealIn(1, 0.0);
  f.ImagIn(1, 3.0);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(f.ImagOut(k), 3.0, kTol);
  // Results are in place; a new batch must write every input again, and RealIn clears ImagIn.
  for (int k = 1; k <= 4; ++k)
    f.RealIn(k, 0.0);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(f.ComplexOut(k), 0.0, kTol);
}

TEST(clsFourier, WindowSilencesBothEnds) {
  clsFourier f;
  f.NumberOfSamples(16);
  f.WithTimeWindow(true);
  f.RealIn(1, 1000.0);
  EXPECT_NEAR(f.ComplexOut(1), 0.0, 1e-9);
  // The last results were all near zero and lie where the inputs go, so rewriting this one input
  // is enough for a new batch.
  f.RealIn(1, 0.0);
  f.RealIn(16, 1000.0);
  EXPECT_NEAR(f.ComplexOut(1), 0.0, 1e-9);
  f.RealIn(16, 0.0);
  // With the window on, the weight takes the place of the halving: 1.0 comes out near 0.99, not
  // 0.5.
  f.RealIn(9, 1.0); // near the middle the weight is close to 1
  EXPECT_NEAR(f.ComplexOut(1), 0.99, 0.01);

  f.NumberOfSamples(8); // the weights follow the new size
  f.RealIn(8, 1000.0);
  EXPECT_NEAR(f.ComplexOut(1), 0.0, 1e-9);
}

TEST(clsFourier, TimingIsZeroUntilTheFirstTransformAndRunsOncePerBatch) {
  clsFourier f;
  EXPECT_EQ(f.Timing(), 0.0f);
  f.NumberOfSamples(1024);
  EXPECT_EQ(f.Timing(), 0.0f);
  for (int k = 1; k <= 1024; ++k)
    f.RealIn(k, k % 7);
  // This first read runs the transform, so the timing can be asked for only after it.
  const double first = f.RealOut(3);
  const float timing = f.Timing();
  EXPECT_GT(timing, 0.0f);
  // A second transform over the results would change them; reads do not recompute or re-time.
  for (int k = 1; k <= 1024; ++k)
    f.ComplexOut(k);
  // Exact equality is meant here, because nothing may be computed again.
  EXPECT_EQ(f.RealOut(3), first);
  EXPECT_EQ(f.Timing(), timing);
}

TEST(clsFourier, MatchesADirectTransformOfRandomInput) {
  constexpr int n = 1024;
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> value(-32768.0, 32767.0);
  std::vector<double> re(n), im(n);
  clsFourier f;
  f.NumberOfSamples(n);
  for (int k = 0; k < n; ++k) {
    re[k] = value(random);
    im[k] = value(random);
    f.RealIn(k + 1, re[k]);
    f.ImagIn(k + 1, im[k]);
  }
  const double pi = std::acos(-1.0);
  double worst = 0.0;
  for (int m = 0; m < n; ++m) {
    std::complex<double> sum = 0.0;
    // The reference follows the same conventions: real parts halved, imaginary parts not, positive
    // exponent. Taking t * m modulo n keeps the angle within one turn, so the reference loses no
    // precision for large products.
    for (int t = 0; t < n; ++t)
      sum += std::complex<double>(re[t] / 2, im[t]) *
             std::polar(1.0, 2.0 * pi * static_cast<double>((t * m) % n) / n);
    worst = std::max(
        {worst, std::abs(f.RealOut(m + 1) - sum.real()), std::abs(f.ImagOut(m + 1) - sum.imag())});
  }
  // Results reach about 1e6; the twiddle recurrence stays within a few parts in 1e15 of them.
  EXPECT_LT(worst, 1e-6);
}

} // namespace
} // namespace corbelle
