// The length of a FLAC stream as its frames' headers give it, and STREAMINFO's field of it,
// against a file libsndfile writes.
#include "EncoderTestSupport.h"

#include "platform/codecs/soundfile/FlacStreamLength.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <vector>

namespace corbelle::platform {
namespace {

// A frame header: sync, block size code, rate code, channels and bits, the coded frame number,
// and the block size less one where the code says it follows.
std::vector<std::uint8_t> Header(int code, const std::vector<std::uint8_t>& number,
                                 const std::vector<std::uint8_t>& size = {}) {
  // Appended byte by byte: GCC 12 at -O3 takes inserting the pieces for a copy out of bounds.
  std::vector<std::uint8_t> bytes{0xFF, 0xF8, static_cast<std::uint8_t>(code << 4 | 9), 0x18};
  for (const auto& piece : {number, size, std::vector<std::uint8_t>(3, 0)})
    for (const std::uint8_t byte : piece)
      bytes.push_back(byte);
  return bytes;
}

TEST(FlacStreamLengthTest, EachFrameGivesTheSamplesItsHeaderSays) {
  const struct {
    std::vector<std::uint8_t> header;
    std::int64_t samples;
  } cases[] = {
      {Header(1, {0}), 192},
      {Header(3, {5}), 1152},
      {Header(12, {0x7F}), 4096},
      {Header(6, {0xC2, 0x80}, {99}), 100}, // a short last frame, two-byte number
      {Header(7, {0xE0, 0x80, 0x80}, {0x03, 0xE7}), 1000},
      {{'f', 'L', 'a', 'C', 0, 0}, 0}, // the stream's start
      {Header(0, {0}), 0},             // a reserved code
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        FlacStreamLength::FrameSamples(c.header.data(), static_cast<std::int64_t>(c.header.size())),
        c.samples);
}

// Writes whole and cut: what counts ends at the last whole frame, metadata rewritten before the
// end adds nothing, and nothing counts after a cut.
TEST(FlacStreamLengthTest, TheLengthEndsAtTheLastWholeFrame) {
  FlacStreamLength length;
  const std::vector<std::uint8_t> start{'f', 'L', 'a', 'C', 0, 0, 0, 34};
  const auto frame = Header(12, {0});
  length.Wrote(start.data(), 8, 0, true);
  length.Wrote(frame.data(), 100, 8, true);
  length.Wrote(start.data(), 8, 0, true);
  length.Wrote(frame.data(), 100, 108, true);
  EXPECT_EQ(length.WholeBytes(), 208);
  EXPECT_EQ(length.WholeSamples(), 8192);
  length.Wrote(frame.data(), 100, 208, false);
  length.Wrote(frame.data(), 100, 308, true);
  EXPECT_EQ(length.WholeBytes(), 208);
  EXPECT_EQ(length.WholeSamples(), 8192);
}

// The field is what libFLAC writes there for a stream of that length.
TEST(FlacStreamLengthTest, TheLengthFieldIsStreamInfosOwn) {
  test::TempDir dir;
  const std::string path = dir.File("take.flac");
  for (const auto& [rate, channels, frames] :
       {std::tuple{44100, 2, 12345}, std::tuple{8000, 1, 100000}}) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<short> silence(static_cast<std::size_t>(frames * channels), 0);
    sf_writef_short(file, silence.data(), frames);
    sf_close(file);
    const auto bytes = test::ReadBytes(path);
    const auto field = FlacStreamLength::LengthField(
        static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels), 16, frames);
    EXPECT_TRUE(
        std::equal(field.begin(), field.end(), bytes.begin() + FlacStreamLength::kLengthFieldAt))
        << rate << " Hz";
  }
}

} // namespace
} // namespace corbelle::platform
