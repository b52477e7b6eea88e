// Conversion streams: the PCM stream the system offers and the header rules all streams share.
#include "platform/codecs/acm/PcmCopyStream.h"
#include "platform/codecs/acm/StreamRegistry.h"

#include <gtest/gtest.h>

#include <numeric>

namespace corbelle::platform {
namespace {

TEST(StreamRegistryTest, OpensOnlyPcmIntoTheSamePcm) {
  const auto acm = MakeSystemAcm();
  const auto pcm = WaveFormat::MakePcm(44100, 2, 16);
  // Copies the valid PCM format and applies one change to the copy, so a refused case can be put
  // down to that single field.
  auto other = [&](auto change) {
    auto f = pcm;
    change(f);
    return f;
  };
  struct Case {
    const char* name;
    WaveFormat destination;
    int expected;
  };
  const Case cases[] = {
      {"same", pcm, kAcmOk},
      {"other rate", WaveFormat::MakePcm(22050, 2, 16), kAcmNotPossible},
      {"other channels", WaveFormat::MakePcm(44100, 1, 16), kAcmNotPossible},
      {"other width", WaveFormat::MakePcm(44100, 2, 8), kAcmNotPossible},
      {"other tag", other([](WaveFormat& f) { f.formatTag = 2; }), kAcmNotPossible},
      {"extra bytes", other([](WaveFormat& f) { f.extra = {0}; }), kAcmNotPossible},
  };
  // The pointer starts out empty for each case, so a non-null one can only come from this Open; a
  // refused Open must leave it null.
  for (const auto& c : cases) {
    std::unique_ptr<AcmStream> stream;
    EXPECT_EQ(c.expected, acm->Open(pcm, c.destination, stream)) << c.name;
    EXPECT_EQ(c.expected == kAcmOk, stream != nullptr) << c.name;
  }
  std::unique_ptr<AcmStream> stream;
  // The same broken format is passed on both sides, so the refusal comes from the zero block
  // alignment itself and not from a mismatch.
  const auto broken = other([](WaveFormat& f) { f.blockAlign = 0; });
  EXPECT_EQ(kAcmNotPossible, acm->Open(broken, broken, stream));
}

class PcmCopyStreamTest : public ::testing::Test {
protected:
  // Frames of 4 bytes, as in 16-bit stereo; the lengths in the tests below are whole or broken
  // multiples of this.
  PcmCopyStream stream_{4};
  std::vector<std::uint8_t> src_ = std::vector<std::uint8_t>(100);
  // Filled with 0xEE so that zeros found here after a conversion must have been written by the
  // stream.
  std::vector<std::uint8_t> dst_ = std::vector<std::uint8_t>(100, 0xEE);
  AcmStreamHeader header_;

  void SetUp() override {
    std::iota(src_.begin(), src_.end(), std::uint8_t{1});
    header_.source = src_.data();
    header_.sourceLength = 100;
    header_.destination = dst_.data();
    header_.destinationLength = 100;
    // The header is prepared with both lengths at 100. Tests then shorten sourceLength on the
    // prepared header, which Convert accepts.
    ASSERT_EQ(kAcmOk, stream_.Prepare(header_));
  }
};

TEST_F(PcmCopyStreamTest, SizeCoversWholeFrames) {
  std::uint64_t size = 0;
  EXPECT_EQ(kAcmOk, stream_.Size(176400, size));
  EXPECT_EQ(176400u, size);
  // 7 bytes are one frame and 3 bytes over, so the size is rounded up to two frames, 8 bytes.
  EXPECT_EQ(kAcmOk, stream_.Size(7, size));
  EXPECT_EQ(8u, size);
}

TEST_F(PcmCopyStreamTest, BlockAlignedConversionLeavesThePartialFrame) {
  // Two whole frames and 2 bytes over: only 8 bytes count as used, which tells the caller to offer
  // the last 2 again.
  header_.sourceLength = 10;
  ASSERT_EQ(kAcmOk, stream_.Convert(header_, kAcmConvertBlockAlign));
  EXPECT_EQ(8u, header_.sourceLengthUsed);
  EXPECT_EQ(8u, header_.destinationLengthUsed);
  EXPECT_EQ(std::vector<std::uint8_t>(src_.begin(), src_.begin() + 8),
            std::vector<std::uint8_t>(dst_.begin(), dst_.begin() + 8));
}

TEST_F(PcmCopyStreamTest, EndPadsThePartialFrameWithSilence) {
  // One frame and 2 bytes: with the end flag all 6 are consumed, and two zero bytes fill the
  // second frame up to 8.
  header_.sourceLength = 6;
  ASSERT_EQ(kAcmOk, stream_.Convert(header_, kAcmConvertEnd));
  EXPECT_EQ(6u, header_.sourceLengthUsed);
  EXPECT_EQ(8u, header_.destinationLengthUsed);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}),
            std::vector<std::uint8_t>(dst_.begin(), dst_.begin() + 8));
}

TEST_F(PcmCopyStreamTest, HeaderRules) {
  // One byte more than the length the header was prepared with.
  header_.sourceLength = 101;
  EXPECT_EQ(kAcmInvalid, stream_.Convert(header_, kAcmConvertBlockAlign));
  header_.sourceLength = 50;
  EXPECT_EQ(kAcmInvalid, stream_.Unprepare(header_)); // lengths not put back
  // The failed Unprepare left the header prepared, and a stream with a prepared header refuses to
  // close. Once the length is back at 100, Unprepare and then Close succeed.
  EXPECT_EQ(kAcmBusy, stream_.Close());
  header_.sourceLength = 100;
  EXPECT_EQ(kAcmOk, stream_.Unprepare(header_));
  EXPECT_EQ(kAcmUnprepared, stream_.Convert(header_, kAcmConvertBlockAlign));
  EXPECT_EQ(kAcmUnprepared, stream_.Unprepare(header_));
  EXPECT_EQ(kAcmOk, stream_.Close());
  // A closed stream takes no new headers.
  EXPECT_EQ(kAcmInvalid, stream_.Prepare(header_));
}

} // namespace
} // namespace corbelle::platform
