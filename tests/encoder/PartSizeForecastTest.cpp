// The forecast of a compressed file's size against a writer that, like a codec, puts its bytes
// on disk only a block at a time, after a header: files end at or a little under the limit,
// whether the figure comes from the file itself, the take's file before or the uncompressed size.
#include "encoder/PartSizeForecast.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corbelle {
namespace {

// A codec of bytesPerFrame that writes a header first and holds frames until it has a block;
// the encoder's first guess of its bytes per frame.
struct Codec {
  std::int64_t block;
  double bytesPerFrame;
  std::uint64_t header;
  double guess;

  std::uint64_t OnDisk(std::int64_t frames) const {
    return header + static_cast<std::uint64_t>(bytesPerFrame * (frames / block * block));
  }
  std::uint64_t Closed(std::int64_t frames) const {
    return header + static_cast<std::uint64_t>(bytesPerFrame * frames);
  }
};

// Frames are given in pieces of 1024 until the forecast refuses one; the closed file's size.
std::uint64_t FileUntilRefused(PartSizeForecast& forecast, const Codec& codec, std::uint64_t limit,
                               bool newTake) {
  constexpr std::int64_t kPiece = 1024;
  forecast.BeginFile(codec.block, codec.guess, newTake);
  std::int64_t frames = 0;
  while (!forecast.WouldPass(codec.OnDisk(frames), kPiece, limit) && frames < 100'000'000) {
    forecast.Wrote(kPiece);
    frames += kPiece;
  }
  forecast.EndFile(codec.Closed(frames));
  return codec.Closed(frames);
}

TEST(PartSizeForecastTest, FilesEndAtOrALittleUnderTheLimit) {
  struct Case {
    const char* name;
    Codec codec;
    std::uint64_t limit;
    double atLeast; // of the limit
  };
  const Case cases[] = {
      {"uncompressed, as it comes", {1, 4.0, 0, 4.0}, 100'000, 0.95},
      {"FLAC-like, a block of 4608", {4608, 2.5, 100, 4.0}, 200'000, 0.85},
      {"Ogg-like, half a second held", {26658, 0.4, 4000, 0.6}, 1'000'000, 0.85},
      // Too small to learn from: the guess alone keeps it under.
      {"Ogg-like, 40 KB", {26658, 0.4, 4000, 0.6}, 40'000, 0.5},
      {"smaller than its blocks", {4608, 0.5, 100, 0.75}, 3'000, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartSizeForecast forecast;
    const std::uint64_t first = FileUntilRefused(forecast, c.codec, c.limit, true);
    EXPECT_LE(first, c.limit);
    EXPECT_GE(first, c.atLeast * c.limit);
    // The next file of the take starts from the figure of the first.
    const std::uint64_t next = FileUntilRefused(forecast, c.codec, c.limit, false);
    EXPECT_LE(next, c.limit);
    EXPECT_GE(next, c.atLeast * c.limit);
  }
}

TEST(PartSizeForecastTest, AFilesFirstBlockAlwaysGoesInAndNoLimitRefusesNothing) {
  PartSizeForecast forecast;
  forecast.BeginFile(4608, 4.0, true);
  EXPECT_FALSE(forecast.WouldPass(0, 1'000'000, 10));
  forecast.Wrote(1'000'000);
  EXPECT_TRUE(forecast.WouldPass(0, 1, 10));
  EXPECT_FALSE(forecast.WouldPass(4'000'000, 1'000'000, 0));
}

} // namespace
} // namespace corbelle
