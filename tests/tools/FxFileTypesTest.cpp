// corbelle-fx writing each file type by the output's extension, read back by ffprobe and ffmpeg;
// a --format that does not fit the extension, or an extension of no type, is refused by name
// and leaves no file.
#include "support/CommandOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using corbelle::test::CommandOutput;

struct TypeCase {
  const char* output;
  const char* format; // "" for the type's default
  const char* stream; // ffprobe's codec_name, sample_rate, channels, one a line
  const char* bitRate;
};

class FxFileTypesTest : public ::testing::Test {
protected:
  // Two seconds of 44.1 kHz stereo noise, as sox makes it.
  FxFileTypesTest() {
    CommandOutput("sox -D -R -n -r 44100 -c 2 -b 16 '" + input_ + "' synth 2 whitenoise vol 0.5");
  }

  std::string Fx(const std::string& output, const std::string& format) const {
    return CommandOutput(std::string("'") + CORBELLE_FX_PATH + "' '" + input_ + "' '" +
                         dir_.File(output) + "'" + (format.empty() ? "" : " --format " + format) +
                         " 2>&1; echo status $?");
  }

  static std::string Probe(const std::string& entries, const std::string& path) {
    return CommandOutput("ffprobe -v error -show_entries " + entries + " -of default=nw=1:nk=1 '" +
                         path + "'");
  }

  corbelle::test::TempDir dir_;
  std::string input_ = dir_.File("noise.wav");
};

TEST_F(FxFileTypesTest, TheExtensionChoosesTheTypeAndFormatItsSetting) {
  const TypeCase cases[] = {
      {"take.flac", "flac:8", "flac\n44100\n2\n", ""},
      {"take.ogg", "", "vorbis\n44100\n2\n", "160000\n"},
      {"take.opus", "opus:64", "opus\n48000\n2\n", ""},
      {"take.mp3", "mp3:192", "mp3\n44100\n2\n", "192000\n"},
      {"take.MP3", "", "mp3\n44100\n2\n", "128000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_EQ(Fx(c.output, c.format), "status 0\n");
    const std::string path = dir_.File(c.output);
    EXPECT_EQ(Probe("stream=codec_name,sample_rate,channels", path), c.stream);
    if (*c.bitRate != '\0') {
      EXPECT_EQ(Probe("stream=bit_rate", path), c.bitRate);
    }
    EXPECT_NE(Probe("format_tags=title:stream_tags=title", path).find("take"), std::string::npos);
  }
  // FLAC keeps every sample.
  const std::string raw = dir_.File("noise.raw");
  CommandOutput("sox '" + input_ + "' -t raw '" + raw + "'");
  EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + dir_.File("take.flac") +
                          "' -f s16le - | cmp - '" + raw + "' && echo same"),
            "same\n");
}

TEST_F(FxFileTypesTest, AFormatOfAnotherTypeOrAnUnknownExtensionIsRefusedByName) {
  const std::pair<const char*, const char*> refused[] = {
      {"take.flac", "mp3:128"}, {"take.opus", "vorbis:5"}, {"take.mp3", "pcm8"},
      {"take.wav", "flac:5"},   {"take.xyz", ""},
  };
  for (const auto& [output, format] : refused) {
    SCOPED_TRACE(output);
    const std::string said = Fx(output, format);
    EXPECT_NE(said.find("status "), std::string::npos);
    EXPECT_EQ(said.find("status 0"), std::string::npos) << said;
    EXPECT_NE(said.find(output), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir_.File(output)));
  }
}

} // namespace
