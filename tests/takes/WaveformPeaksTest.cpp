/*
 * Checks the lows and highs found for each column of a take's samples. They may not be there yet
 * when the object is made, so a test waits for Ready() before it reads Failure() or Columns().
 */
#include "takes/WaveformPeaks.h"
#include "takes/TakeList.h"

#include "TakeFixture.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(WaveformPeaksTest, EachColumnHoldsTheLowestAndHighestOfItsStretch) {
  test::TakeFolder takes;
  // 100 Hz at 8000 frames a second: 80 frames a period, a column of 800 frames holds ten.
  takes.Add("t-0001.wav", 40000);
  // Two parts of 40000 frames in 100 columns give 800 each, and column 50 begins exactly with part
  // 2.
  takes.Add("t-0002.wav", 40000);
  TakeList list(takes.folder, takes.decoder, takes.trash);
  list.Refresh(test::kTakes, "");
  WaveformPeaks peaks(takes.decoder, list.Takes().front(), 100);
  ASSERT_TRUE(test::Eventually([&] { return peaks.Ready(); }));
  EXPECT_EQ(peaks.Failure(), "");
  const auto columns = peaks.Columns();
  ASSERT_EQ(columns.size(), 100u);
  for (const auto& column : columns) {
    EXPECT_NEAR(column.high, 0.5, 0.01);
    EXPECT_NEAR(column.low, -0.5, 0.01);
  }
}

TEST(WaveformPeaksTest, ATakeThatCannotBeReadSaysSo) {
  test::TakeFolder takes;
  takes.Add("t.wav", 1000);
  TakeList list(takes.folder, takes.decoder, takes.trash);
  list.Refresh(test::kTakes, "");
  takes.decoder->Refuse(std::string(test::kTakes) + "/t.wav", "gone");
  Take take = list.Takes().front();
  takes.decoder->AddTone("unused", {}, 0, 0);
  // This decoder has been given no file at all, so the reading fails with its own message, and the
  // object still becomes ready.
  WaveformPeaks peaks(std::make_shared<platform::FakeSoundDecoder>(), take, 10);
  ASSERT_TRUE(test::Eventually([&] { return peaks.Ready(); }));
  EXPECT_EQ(peaks.Failure(), "no such file");
}

} // namespace
} // namespace corbelle
