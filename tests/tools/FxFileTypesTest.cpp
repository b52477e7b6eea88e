// corbelle-fx writing each file type by the output's extension, read back by ffprobe and ffmpeg;
// a --format that does not fit the extension, or an extension of no type, is refused by name
// and leaves no file.
#include "support/CommandOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    return Fx(input_, output, format);
  }
  std::string Fx(const std::string& input, const std::string& output,
                 const std::string& format) const {
    return FxWith(input, output, format.empty() ? "" : "--format " + format);
  }
  // With options as a shell reads them.
  std::string FxWith(const std::string& input, const std::string& output,
                     const std::string& options) const {
    return CommandOutput(std::string("'") + CORBELLE_FX_PATH + "' '" + input + "' '" +
                         dir_.File(output) + "' " + options + " 2>&1; echo status $?");
  }

  // Every sample of the file as ffmpeg reads it, at full scale 1.0 (sox would clip a float
  // file's samples there).
  std::vector<double> Samples(const std::string& path) const {
    const std::string raw = dir_.File("samples.f64");
    std::filesystem::remove(raw);
    CommandOutput("ffmpeg -v error -i '" + path + "' -f f64le -acodec pcm_f64le '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    std::vector<double> samples;
    for (double v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
      samples.push_back(v);
    return samples;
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

// The input's markers are the output's: chapters metaflac puts in a FLAC file go into a WAV
// file's cue points, and from there through each type into the next, as ffprobe reads them.
TEST_F(FxFileTypesTest, TheMarkersOfTheInputAreTheOutputs) {
  const std::string marked = dir_.File("marked.flac");
  CommandOutput("sox '" + input_ + "' '" + marked + "' && metaflac " +
                "--set-tag=CHAPTER001=00:00:00.500 --set-tag=CHAPTER001NAME=verse " +
                "--set-tag=CHAPTER002=00:00:01.200 --set-tag=CHAPTER002NAME=chorus '" + marked +
                "'");
  const std::string chapters = "0.500000,verse\n1.200000,chorus\n";
  const auto chaptersOf = [](const std::string& path) {
    return CommandOutput("ffprobe -v error -show_entries chapter=start_time:chapter_tags=title "
                         "-of csv=p=0 '" +
                         path + "'");
  };
  ASSERT_EQ(chaptersOf(marked), chapters) << "metaflac made no chapters";
  std::string from = marked;
  for (const char* to : {"cued.wav", "chaptered.ogg", "chaptered.opus", "chaptered.mp3"}) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    ASSERT_EQ(Fx(from, to, ""), "status 0\n");
    from = dir_.File(to);
    // ffprobe reads no cue points: the next type's file says what the WAV file kept.
    if (!from.ends_with(".wav")) {
      EXPECT_EQ(chaptersOf(from), chapters);
    }
  }
}

// The window's format follows the capture's rate, MP3's bit rate to the nearest the rate allows:
// so does corbelle-fx's default on an input of a rate MP3 takes only lower bit rates at, in an
// MP3 file and in a WAV file alike. A bit rate asked for is kept, or refused where the rate does
// not have it.
TEST_F(FxFileTypesTest, MP3TakesTheNearestBitRateTheInputsRateAllows) {
  const std::string input = dir_.File("8k.wav");
  CommandOutput("sox -D -R -n -r 8000 -c 1 -b 16 '" + input + "' synth 1 whitenoise vol 0.5");
  const TypeCase cases[] = {{"8k.mp3", "", "", "64000\n"},
                            {"8k-in.wav", "mp3", "", "64000\n"},
                            {"8k-32.mp3", "mp3:32", "", "32000\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_EQ(Fx(input, c.output, c.format), "status 0\n");
    EXPECT_EQ(Probe("stream=codec_name,sample_rate,channels,bit_rate", dir_.File(c.output)),
              std::string("mp3\n8000\n1\n") + c.bitRate);
  }
  EXPECT_NE(Fx(input, "8k-160.mp3", "mp3:160")
                .find("--format mp3:160 is no bit rate MP3 has at 8000 Hz, where it has 8, 16, 24, "
                      "32, 40, 48, 56, 64 kbit/s\nstatus 1"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("8k-160.mp3")));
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

// A 24-bit (of two, four and six channels) and a float input (sox's, read back by ffmpeg) keep
// their depth into a WAV and a FLAC file, as ffprobe reads it: the samples exactly with no effect,
// each sample the input's times the amplifier's float factor within the rounding (and a float
// input's dither into FLAC) of the file's last bit; a float file keeps what the amplifier puts past
// full scale. --bits 16 and --format pcm16 ask for less, dithered.
TEST_F(FxFileTypesTest, AWideInputKeepsItsDepthAndItsValues) {
  const std::string in24 = dir_.File("in24.wav");
  const std::string inFloat = dir_.File("infloat.wav");
  CommandOutput("sox -D -R -n -r 48000 -c 2 -b 24 '" + in24 + "' synth 1 whitenoise vol 0.3");
  CommandOutput("sox -D -R -n -r 48000 -c 2 -e floating-point -b 32 '" + inFloat +
                "' synth 1 sine 441 vol 0.4");
  // Each channel its own noise, so a channel out of place is a value out of place.
  const std::string inQuad = dir_.File("inquad.wav");
  CommandOutput("sox -D -R -n -r 48000 -c 4 -b 24 '" + inQuad + "' synth 1 whitenoise vol 0.3");
  // Six channels: 5120 samples, the chain's block, is no whole number of frames of them.
  const std::string inSix = dir_.File("insix.wav");
  CommandOutput("sox -D -R -n -r 48000 -c 6 -b 24 '" + inSix + "' synth 1 whitenoise vol 0.3");
  const struct {
    const std::string& input;
    const char* output;
    const char* options;
    float gainDb;
    const char* probe; // codec and bits (of the container, of the codec), as ffprobe says them
    int bits;
    double lsbs; // how far from the input times the gain a sample may be, in the file's steps
  } cases[] = {
      {in24, "same.wav", "", 0, "pcm_s24le\n24\n24\n", 24, 0},
      {in24, "louder.wav", "--amplify 6", 6, "pcm_s24le\n24\n24\n", 24, 0.5},
      {inFloat, "same-float.wav", "", 0, "pcm_f32le\n32\nN/A\n", 24, 0},
      {inFloat, "past-full-scale.wav", "--amplify 12", 12, "pcm_f32le\n32\nN/A\n", 24, 0},
      {in24, "fewer.wav", "--format pcm16", 0, "pcm_s16le\n16\nN/A\n", 16, 1.5},
      {in24, "same.flac", "", 0, "flac\n0\n24\n", 24, 0},
      {in24, "louder.flac", "--amplify 6", 6, "flac\n0\n24\n", 24, 0.5},
      {in24, "quieter.flac", "--amplify -12 --format flac:8", -12, "flac\n0\n24\n", 24, 0.5},
      {inFloat, "float.flac", "", 0, "flac\n0\n24\n", 24, 1.5},
      {inFloat, "float-louder.flac", "--amplify 6", 6, "flac\n0\n24\n", 24, 1.5},
      {in24, "fewer.flac", "--bits 16", 0, "flac\n0\n16\n", 16, 1.5},
      {inQuad, "quad.wav", "--amplify 6", 6, "pcm_s24le\n24\n24\n", 24, 0.5},
      {inQuad, "quad.flac", "--amplify 6", 6, "flac\n0\n24\n", 24, 0.5},
      {inSix, "six.flac", "--amplify 6", 6, "flac\n0\n24\n", 24, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.options);
    ASSERT_EQ(FxWith(c.input, c.output, c.options), "status 0\n");
    const std::string path = dir_.File(c.output);
    EXPECT_EQ(Probe("stream=codec_name,bits_per_sample,bits_per_raw_sample", path), c.probe);
    EXPECT_EQ(Probe("stream=channels", path), Probe("stream=channels", c.input));
    const auto in = Samples(c.input);
    const auto out = Samples(path);
    ASSERT_EQ(out.size(), in.size());
    const float gain = static_cast<float>(std::pow(10.0, c.gainDb / 20.0));
    const double steps = std::ldexp(1.0, c.bits - 1);
    double worst = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const double expected = c.gainDb == 0 ? in[i] : static_cast<float>(in[i]) * gain;
      worst = std::max(worst, std::abs(out[i] - expected) * steps);
    }
    EXPECT_LE(worst, c.lsbs);
    if (c.gainDb == 12) {
      EXPECT_GT(*std::max_element(out.begin(), out.end()), 1.5) << "clipped at full scale";
    }
  }
}

} // namespace
