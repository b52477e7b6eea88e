// The forecast of a compressed file's size against a writer that, like a codec, puts its bytes
// on disk only a block at a time, after a header: files end at or a little under the limit,
// whether the figure comes from the file itself, the take's file before or the uncompressed size.
#include "encoder/PartSizeForecast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace corbelle {
namespace {

// A codec of bytesPerFrame that writes a header first and holds frames until it has a block,
// whose close writes a short last block at lastBlock times the bytes a frame; whether it tells
// how many it holds (FLAC's writer does); the encoder's first guess of its bytes per frame.
struct Codec {
  std::int64_t block;
  double bytesPerFrame;
  std::uint64_t header;
  double guess;
  bool tellsHeld;
  double lastBlock = 1;

  std::uint64_t OnDisk(std::int64_t frames) const {
    return header + static_cast<std::uint64_t>(bytesPerFrame * (frames / block * block));
  }
  std::optional<std::int64_t> Held(std::int64_t frames) const {
    if (!tellsHeld) return std::nullopt;
    return frames % block;
  }
  std::uint64_t Closed(std::int64_t frames) const {
    return OnDisk(frames) +
           static_cast<std::uint64_t>(bytesPerFrame * lastBlock * (frames % block));
  }
};

// Frames are given in pieces of 1024, each as far as the forecast lets it in, until a piece
// does not go in whole; the closed file's size.
std::uint64_t FileUntilFull(PartSizeForecast& forecast, const Codec& codec, std::uint64_t limit,
                            bool newTake) {
  constexpr std::int64_t kPiece = 1024;
  forecast.BeginFile(codec.block, codec.guess, newTake);
  std::int64_t frames = 0;
  for (std::int64_t fits = kPiece; fits == kPiece && frames < 100'000'000; frames += fits) {
    fits = forecast.FramesThatFit(codec.OnDisk(frames), codec.Held(frames), kPiece, limit);
    forecast.Wrote(fits);
  }
  forecast.EndFile(codec.OnDisk(frames), codec.Held(frames), codec.Closed(frames));
  return codec.Closed(frames);
}

// A take's second file starts from the figures of the first; a writer that tells what it holds
// ends it within a tenth under the limit, however small the limit against its blocks and however
// dear its last block.
TEST(PartSizeForecastTest, FilesEndAtOrALittleUnderTheLimit) {
  struct Case {
    const char* name;
    Codec codec;
    std::uint64_t limit;
    double firstAtLeast, nextAtLeast; // of the limit
  };
  const Case cases[] = {
      {"uncompressed, as it comes", {1, 4.0, 0, 4.0, true}, 100'000, 0.95, 0.99},
      {"FLAC-like, a block of 4096", {4096, 2.5, 100, 4.0, true}, 200'000, 0.95, 0.9},
      // Too small to learn from in its first file: the guess, the input's size, keeps it short.
      {"FLAC-like, 20 KB", {4096, 2.5, 100, 4.0, true}, 20'000, 0.3, 0.9},
      {"FLAC-like, 20 KB of a tone", {4096, 0.3, 100, 4.0, true}, 20'000, 0.04, 0.9},
      {"FLAC-like, a tone, its last block dearer",
       {4096, 0.3, 100, 4.0, true, 1.5},
       20'000,
       0.0,
       0.9},
      {"FLAC-like, 10 KB, its last block dearer",
       {4096, 0.3, 100, 4.0, true, 1.5},
       10'000,
       0.0,
       0.9},
      {"Ogg-like, half a second held", {26658, 0.4, 4000, 0.6, false}, 1'000'000, 0.85, 0.85},
      // Too small to learn from: the guess alone keeps it under.
      {"Ogg-like, 40 KB", {26658, 0.4, 4000, 0.6, false}, 40'000, 0.5, 0.5},
      {"smaller than its blocks", {4608, 0.5, 100, 0.75, false}, 3'000, 0.15, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartSizeForecast forecast;
    const std::uint64_t first = FileUntilFull(forecast, c.codec, c.limit, true);
    EXPECT_LE(first, c.limit);
    EXPECT_GE(first, c.firstAtLeast * c.limit);
    const std::uint64_t next = FileUntilFull(forecast, c.codec, c.limit, false);
    EXPECT_LE(next, c.limit);
    EXPECT_GE(next, c.nextAtLeast * c.limit);
  }
}

TEST(PartSizeForecastTest, AFilesFirstBlockAlwaysGoesInAndNoLimitRefusesNothing) {
  PartSizeForecast forecast;
  forecast.BeginFile(4608, 4.0, true);
  EXPECT_EQ(forecast.FramesThatFit(0, 0, 1'000'000, 10), 1'000'000);
  forecast.Wrote(1'000'000);
  EXPECT_EQ(forecast.FramesThatFit(0, 4608, 1, 10), 0);
  EXPECT_EQ(forecast.FramesThatFit(4'000'000, 4608, 1'000'000, 0), 1'000'000);
}

// For a take's own size the first block is forecast too, with all the writer may hold and add at
// the close: a limit below that takes not even a frame, which a split's file would take whole.
TEST(PartSizeForecastTest, AFirstBlockHeldToTheLimitLeavesRoomForWhatTheCloseAdds) {
  const Codec ogg{26658, 0.4, 4000, 0.6, false};
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    PartSizeForecast forecast;
    forecast.HoldFirstBlock(held);
    forecast.BeginFile(ogg.block, ogg.guess, true);
    EXPECT_EQ(forecast.FramesThatFit(ogg.header, std::nullopt, 1024, 10'000), held ? 0 : 1024);
    EXPECT_EQ(forecast.FramesThatFit(ogg.header, std::nullopt, 1024, 30'000), 1024);
  }
}

} // namespace
} // namespace corbelle
