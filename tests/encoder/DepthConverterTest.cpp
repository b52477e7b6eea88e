// The one place a take's samples reach the file's depth: the scale, the rounding and the
// clipping at each end of every depth, and dither only where the file has fewer bits than the take.
#include "encoder/DepthConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace corbelle {
namespace {

std::vector<std::uint8_t> FloatBytes(float v) {
  std::vector<std::uint8_t> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

// The file's sample as a number: an integer of its bytes, or the float.
double Written(DepthConverter& converter, SampleFormat to, const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out;
  converter.Convert(in, out);
  if (to == SampleFormat::F32) {
    float v = 0;
    std::memcpy(&v, out.data(), 4);
    return v;
  }
  std::int64_t v = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    v |= std::int64_t{out[i]} << (8 * i);
  const int bits = static_cast<int>(out.size()) * 8;
  return static_cast<double>(v >= (std::int64_t{1} << (bits - 1)) ? v - (std::int64_t{1} << bits)
                                                                  : v);
}

TEST(DepthConverter, ScalesRoundsAndClipsAtEveryDepth) {
  using enum SampleFormat;
  const double kNaN = std::nan("");
  const struct {
    SampleFormat to;
    double in; // a float block's value, or a 16-bit sample's where 'narrow'
    bool narrow;
    double file;
  } cases[] = {
      {S16, 1.0, false, 32767},
      {S16, -1.0, false, -32768},
      {S16, 2.5 / 32768, false, 2},
      {S16, 3.5 / 32768, false, 4}, // ties to even
      {S16, -1.25, false, -32768},
      {S16, kNaN, false, 0},
      {S24In3, 1.0, false, 8388607},
      {S24In3, -1.0, false, -8388608},
      {S24In3, 0.5, false, 4194304},
      {S24In4, -3.0 / 8388608, false, -3},
      {S32, 1.0, false, 2147483647},
      {S32, -1.0, false, -2147483648.0},
      {S32, 0.25, false, 536870912},
      {F32, 1.75, false, 1.75}, // float keeps what passes
      {F32, -3.0, false, -3.0},
      // A 16-bit take in a wider file is its samples exactly.
      {S24In3, -32768, true, -8388608},
      {S32, 32767, true, 32767.0 * 65536},
      {F32, -32768, true, -1.0},
      {F32, 1, true, 1.0 / 32768},
  };
  for (const auto& c : cases) {
    const SampleFormat from = c.narrow ? S16 : F32;
    // As deep a take as the file, so no dither.
    DepthConverter converter(from, c.to, c.to == S16 ? S16 : c.to);
    ASSERT_FALSE(converter.Dithers());
    std::vector<std::uint8_t> in;
    if (c.narrow) {
      const auto s = static_cast<std::int16_t>(c.in);
      in = {static_cast<std::uint8_t>(s & 0xFF), static_cast<std::uint8_t>((s >> 8) & 0xFF)};
    } else {
      in = FloatBytes(static_cast<float>(c.in));
    }
    EXPECT_EQ(Written(converter, c.to, in), c.file)
        << InfoOf(c.to).name << " of " << c.in << (c.narrow ? " (16-bit)" : "");
  }
}

TEST(DepthConverter, DithersWhereTheFileHasFewerBitsThanTheTake) {
  using enum SampleFormat;
  const struct {
    SampleFormat from, to, captured;
    bool dithers;
  } cases[] = {
      {F32, S16, S24In4, true},
      {F32, S16, F32, true},
      {F32, S24In3, S32, true},
      {F32, S24In3, F32, true},
      {F32, S24In3, S24In4, false},
      {F32, S32, S32, false},
      {F32, S32, F32, false},
      {F32, F32, S24In4, false},
      {F32, S16, S16, false},
      // 16-bit blocks hold 16 bits whatever the take was said to be.
      {S16, S16, S24In4, false},
      {S16, S24In3, S16, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DepthConverter(c.from, c.to, c.captured).Dithers(), c.dithers)
        << InfoOf(c.from).name << " to " << InfoOf(c.to).name << ", captured "
        << InfoOf(c.captured).name;
}

// The dither is the same for every take, so two files of one take compare equal; it moves each
// value by less than a step either way.
TEST(DepthConverter, TheDitherIsTheSameForEveryTakeAndWithinAStep) {
  std::vector<std::uint8_t> in;
  for (int i = 0; i < 1000; ++i) {
    const auto b = FloatBytes(static_cast<float>(i) / 1000.0f / 32768.0f * 7.0f);
    in.insert(in.end(), b.begin(), b.end());
  }
  std::vector<std::uint8_t> first, second;
  DepthConverter(SampleFormat::F32, SampleFormat::S16, SampleFormat::S24In4).Convert(in, first);
  DepthConverter(SampleFormat::F32, SampleFormat::S16, SampleFormat::S24In4).Convert(in, second);
  EXPECT_EQ(first, second);
  int changed = 0;
  for (int i = 0; i < 1000; ++i) {
    const auto s = static_cast<std::int16_t>(first[2 * i] | (first[2 * i + 1] << 8));
    const double exact = i / 1000.0 * 7.0;
    EXPECT_LE(std::abs(s - exact), 1.5) << i;
    changed += s != static_cast<std::int16_t>(std::nearbyint(exact));
  }
  EXPECT_GT(changed, 100);
}

} // namespace
} // namespace corbelle
