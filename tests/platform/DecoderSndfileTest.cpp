#include "platform/codecs/decoder/SndfileDecoder.h"

#include "support/CommandOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace corbelle::platform {
namespace {

// A take of every type and codec the recorder writes, made by sox and ffmpeg: one second of a
// 440 Hz sine at half of full scale, in the channels and rate given.
struct Case {
  const char* name;
  const char* command; // %s: the tone's file from sox, %o: the file to write
  std::uint32_t rate;
  std::uint16_t channels;
  std::int64_t frames;    // the length the file must report
  std::int64_t tolerance; // frames a lossy codec's padding may add
};

const Case kCases[] = {
    {"pcm16.wav", "sox %s -e signed -b 16 %o", 44100, 2, 44100, 0},
    {"float.wav", "sox %s -e floating-point -b 32 %o", 44100, 2, 44100, 0},
    {"ima.wav", "sox %s -e ima-adpcm %o", 44100, 2, 44100, 1100},
    {"ms.wav", "sox %s -e ms-adpcm %o", 44100, 2, 44100, 1100},
    {"alaw.wav", "sox %s -e a-law %o", 44100, 2, 44100, 0},
    {"ulaw.wav", "sox %s -e u-law %o", 44100, 2, 44100, 0},
    {"gsm.wav", "sox %s -r 8000 -c 1 -e gsm-full-rate %o", 8000, 1, 8000, 400},
    {"mp3.wav", "ffmpeg -v error -i %s -c:a libmp3lame -f wav %o", 44100, 2, 44100, 2600},
    {"take.flac", "sox %s %o", 44100, 2, 44100, 0},
    {"take.ogg", "sox %s -C 3 %o", 44100, 2, 44100, 0},
    {"take.opus", "ffmpeg -v error -i %s -c:a libopus %o", 48000, 2, 48000, 1000},
    {"take.mp3", "ffmpeg -v error -i %s -c:a libmp3lame %o", 44100, 2, 44100, 2400},
};

std::string Substituted(std::string command, const std::string& tone, const std::string& out) {
  command.replace(command.find("%s"), 2, tone);
  command.replace(command.find("%o"), 2, out);
  return command;
}

double Peak(const std::vector<float>& samples) {
  double peak = 0;
  for (const float s : samples)
    peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

class DecoderSndfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    tone_ = dir_.File("tone.wav");
    ASSERT_EQ(
        test::CommandOutput("sox -n -r 44100 -c 2 -b 16 " + tone_ + " synth 1 sine 440 vol 0.5"),
        "");
  }
  test::TempDir dir_;
  std::string tone_;
  SndfileDecoder decoder_;
};

TEST_F(DecoderSndfileTest, ReadsEveryTypeAtItsLengthAndLevel) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_.File(c.name);
    const std::string made = test::CommandOutput(Substituted(c.command, tone_, file));
    ASSERT_EQ(made, "");
    std::string reason;
    auto reader = decoder_.Open(file, reason);
    ASSERT_NE(reader, nullptr) << reason;
    EXPECT_EQ(reader->Info().rate, c.rate);
    EXPECT_EQ(reader->Info().channels, c.channels);
    EXPECT_NEAR(reader->Info().frames, c.frames, c.tolerance);
    EXPECT_FALSE(reader->Info().encoding.empty());

    std::vector<float> samples(static_cast<std::size_t>(c.frames + c.tolerance + 64) * c.channels);
    std::size_t frames = reader->Read(std::span(samples));
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.frames), c.tolerance);
    // The level of the tone's own length: a codec's last padded block may decode to anything.
    samples.resize(static_cast<std::size_t>(std::min<std::int64_t>(
                       static_cast<std::int64_t>(frames), c.frames - c.tolerance)) *
                   c.channels);
    std::vector<float> after(64 * c.channels);
    EXPECT_EQ(reader->Read(std::span(after)), 0u) << "nothing after the end";
    EXPECT_NEAR(Peak(samples), 0.5, 0.06);

    // From the middle on: half of it, at the same level, and as 16-bit samples.
    ASSERT_TRUE(reader->Seek(c.frames / 2));
    std::vector<std::int16_t> shorts(samples.size());
    frames = reader->Read(std::span(shorts));
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.frames / 2), c.tolerance);
    shorts.resize(static_cast<std::size_t>(c.frames / 2 - c.tolerance) * c.channels);
    const auto loudest = std::max_element(shorts.begin(), shorts.end());
    EXPECT_NEAR(*loudest, 16384, 2000);
  }
}

TEST_F(DecoderSndfileTest, AFileItCannotReadGivesTheReason) {
  for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
           {"text.wav", "this is no sound"}, {"empty.flac", ""}}) {
    std::ofstream(dir_.File(name)) << content;
    std::string reason;
    EXPECT_EQ(decoder_.Open(dir_.File(name), reason), nullptr) << name;
    EXPECT_FALSE(reason.empty()) << name;
  }
  std::string reason;
  EXPECT_EQ(decoder_.Open(dir_.File("missing.wav"), reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

} // namespace
} // namespace corbelle::platform
