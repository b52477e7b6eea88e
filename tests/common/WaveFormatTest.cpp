/*
 * Pins the byte layout that Serialize writes and Parse reads back: 18 fixed bytes, low byte first,
 * ending in a count of the extra bytes that follow.
 */
#include "common/WaveFormat.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(WaveFormat, PcmStereoSerialisesToTheEighteenByteRecord) {
  const auto bytes = WaveFormat::MakePcm(44100, 2, 16).Serialize();
  // 44100 is 0xAC44, stored as 44 AC. The byte rate is 44100 * 4 = 176400 = 0x0002B110, stored as
  // 10 B1 02 00.
  const std::vector<std::uint8_t> expected = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10,
                                              0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
}

TEST(WaveFormat, PcmMonoHasBlockAlignTwo) {
  const auto f = WaveFormat::MakePcm(22050, 1, 16);
  EXPECT_EQ(f.blockAlign, 2);
  EXPECT_EQ(f.avgBytesPerSec, 44100u);
}

TEST(WaveFormat, ExtraBytesRoundTrip) {
  WaveFormat f = WaveFormat::MakePcm(8000, 1, 4);
  f.formatTag = 0x11;
  f.extra = {0xF9, 0x01, 0x07};
  const auto bytes = f.Serialize();
  // 18 fixed bytes plus 3 extra ones; the count sits at offset 16.
  ASSERT_EQ(bytes.size(), 21u);
  EXPECT_EQ(bytes[16], 3);
  EXPECT_EQ(WaveFormat::Parse(bytes), f);
}

TEST(WaveFormat, ParseRefusesShortRecords) {
  const auto bytes = WaveFormat::MakePcm(8000, 1, 16).Serialize();
  EXPECT_FALSE(WaveFormat::Parse(std::span(bytes).first(15)).has_value());
  auto withExtra = bytes;
  withExtra[16] = 4; // claims four extra bytes that are not there
  EXPECT_FALSE(WaveFormat::Parse(withExtra).has_value());
}

} // namespace
} // namespace corbelle
