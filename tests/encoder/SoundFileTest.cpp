// Takes written as FLAC, Ogg Vorbis, Opus and MP3 through the sound-file encoder and libsndfile,
// read back by ffprobe and ffmpeg: codec, rate, channels, length and tags as players see them,
// FLAC bit for bit, and what is in the file when the disk fills or the program is killed.
#include "EncoderTestSupport.h"

#include "encoder/SoundFileEncoder.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/file/FakeFileSystem.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/Pcm.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelle {
namespace {

using platform::SoundFileType;
using test::ReadBytes;
using test::RunCommand;

constexpr std::size_t kBlockFrames = 4410;

struct Case {
  const char* name;
  SoundFileType type;
  std::uint32_t captureRate;
  std::uint16_t channels;
  const char* codec;
  std::uint32_t fileRate;
  // Frames the decoder may add or drop at the ends: the codec's own delay and padding as
  // ffmpeg leaves them (Vorbis trims to the sample, Opus less what the resampler keeps back;
  // MP3's info frame gives LAME's delay and padding, which ffmpeg trims to the sample).
  std::int64_t slack;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Probe(const std::string& entries, const std::string& path) {
  return RunCommand("ffprobe -v error -show_entries " + entries + " -of default=nw=1:nk=1 '" +
                    path + "'");
}

std::vector<std::int16_t> Decode(const std::string& path) {
  const std::string raw = path + ".raw";
  return test::SamplesWrittenBy<std::int16_t>(
      "ffmpeg -v error -y -i '" + path + "' -f s16le -acodec pcm_s16le '" + raw + "'", raw);
}

// The frames a decoder gets from a file cut anywhere, read in the test's process: a reader
// started for every block would take minutes.
sf_count_t DecodedFrames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return 0;
  std::vector<short> buffer(4096 * static_cast<std::size_t>(info.channels));
  sf_count_t frames = 0;
  for (sf_count_t got; (got = sf_readf_short(file, buffer.data(), 4096)) > 0;)
    frames += got;
  sf_close(file);
  return frames;
}

double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (const auto s : samples)
    sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class SoundFileTest : public ::testing::TestWithParam<Case> {
protected:
  static std::unique_ptr<SoundFileEncoder>
  MakeEncoder(std::shared_ptr<platform::FileSystem> files) {
    const auto acm = platform::MakeCodecAcm();
    auto encoder = std::make_unique<SoundFileEncoder>(std::move(files), acm,
                                                      platform::MakeSoundFileWriter(acm));
    encoder->SetType(GetParam().type);
    encoder->SetClock([] { return std::chrono::system_clock::from_time_t(1781000000); });
    return encoder;
  }

  // Hands the encoder seconds of tone in blocks of 0.1 s; stops at the first refusal.
  static std::int32_t Feed(SoundFileEncoder& encoder, const std::vector<std::uint8_t>& input) {
    const std::size_t block = kBlockFrames * 2 * GetParam().channels;
    for (std::size_t at = 0; at < input.size(); at += block) {
      std::int32_t used = 0;
      const auto length = static_cast<std::int32_t>(std::min(block, input.size() - at));
      if (const auto result = encoder.Encoder_Encode(input.data() + at, length, used);
          result != TakeEncoder::ENC_OK)
        return result;
    }
    return TakeEncoder::ENC_OK;
  }

  WaveFormat Capture() const {
    return test::Pcm16(static_cast<std::int32_t>(GetParam().captureRate), GetParam().channels);
  }

  test::TempDir dir_;
};

TEST_P(SoundFileTest, PlayersReadItsStreamItsTagsAndTheWholeTake) {
  const Case& c = GetParam();
  const std::string path = dir_.File(std::string("My take.") + c.name);
  auto owned = MakeEncoder(std::make_shared<platform::PosixFileSystem>());
  auto& encoder = *owned;
  const std::size_t frames = c.captureRate * 2;
  const auto input = test::SineBytes(frames, c.channels, static_cast<int>(c.captureRate));
  ASSERT_EQ(encoder.Encoder_EncoderInit(Capture(), path), TakeEncoder::ENC_OK);
  ASSERT_EQ(Feed(encoder, input), TakeEncoder::ENC_OK);
  ASSERT_EQ(encoder.Encoder_EncoderClose(), TakeEncoder::ENC_OK);

  EXPECT_EQ(Probe("stream=codec_name,sample_rate,channels", path),
            std::string(c.codec) + "\n" + std::to_string(c.fileRate) + "\n" +
                std::to_string(c.channels));
  // Vorbis comments sit on the stream in Ogg, on the format in FLAC; ID3v2 on the format.
  const std::string tags = Probe("format_tags:stream_tags", path);
  EXPECT_NE(tags.find("My take"), std::string::npos) << tags;
  EXPECT_NE(tags.find(SoundFileEncoder::IsoDate(std::chrono::system_clock::from_time_t(1781000000))
                          .substr(0, c.type == SoundFileType::Mp3 ? 19 : 25)),
            std::string::npos)
      << tags;
  EXPECT_NE(tags.find("Corbelle "), std::string::npos) << tags;

  const auto decoded = Decode(path);
  const auto expected = static_cast<std::int64_t>(frames) * c.fileRate / c.captureRate;
  const auto got = static_cast<std::int64_t>(decoded.size() / c.channels);
  EXPECT_LE(std::abs(got - expected), c.slack) << "decoded " << got << " frames of " << expected;
  std::vector<std::int16_t> original(input.size() / 2);
  std::memcpy(original.data(), input.data(), input.size());
  if (c.type == SoundFileType::Flac)
    EXPECT_EQ(decoded, original);
  else // the tone's level comes through within 1 dB
    EXPECT_NEAR(20 * std::log10(Rms(decoded) / Rms(original)), 0.0, 1.0);
}

// A disk that fills mid-take: the encoder refuses the block, and what reached the disk is a file
// that decodes to the take's start.
TEST_P(SoundFileTest, AFullDiskEndsTheTakeWithAFileThatDecodesUpToThere) {
  const Case& c = GetParam();
  auto files = std::make_shared<platform::FakeFileSystem>();
  auto owned = MakeEncoder(files);
  auto& encoder = *owned;
  ASSERT_EQ(encoder.Encoder_EncoderInit(Capture(), "take"), TakeEncoder::ENC_OK);
  files->LimitBytes(30000);
  const auto input =
      test::SineBytes(c.captureRate * 10, c.channels, static_cast<int>(c.captureRate));
  EXPECT_EQ(Feed(encoder, input), TakeEncoder::ENC_WRITEERROR);
  // The system's reason, for the warning's second line, as the WAV encoder gives it.
  EXPECT_EQ(encoder.LastReason(), "No space left on device");
  EXPECT_NE(encoder.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
  EXPECT_EQ(encoder.LastReason(), "No space left on device");
  const std::string path = dir_.File(std::string("full.") + c.name);
  test::WriteBytes(path, files->Contents("take"));
  EXPECT_GT(Decode(path).size(), c.fileRate / 10 * c.channels) << "less than 0.1 s decodes";
}

// A take ended by SIGKILL after six seconds of audio loses at most the codec's last page or
// frame: FLAC frames, Ogg pages and MP3 frames reach the file as they are made.
TEST_P(SoundFileTest, AKilledTakeDecodesForAtLeastFourOfItsSixSeconds) {
  const Case& c = GetParam();
  const std::string path = dir_.File(std::string("killed.") + c.name);
  const auto input =
      test::SineBytes(c.captureRate * 6, c.channels, static_cast<int>(c.captureRate));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto encoder = MakeEncoder(std::make_shared<platform::PosixFileSystem>());
    if (encoder->Encoder_EncoderInit(Capture(), path) == TakeEncoder::ENC_OK) Feed(*encoder, input);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const double seconds =
      static_cast<double>(Decode(path).size()) / c.channels / static_cast<double>(c.fileRate);
  EXPECT_GE(seconds, 4.0);
  std::printf("%s killed after 6 s decodes for %.2f s\n", c.name, seconds);
}

// A take as it stands on the disk at any moment is what a crash leaves: after every block of
// 0.1 s, a copy of the file decodes to within a second of what went in. Quiet sound at a low rate
// is where Ogg pages that end by size would hold seconds; Opus resamples into its pages, FLAC's
// frames and MP3's are a number of samples whatever the rate.
TEST(SoundFileOnDisk, AfterEveryBlockTheFileDecodesToWithinASecondOfTheInput) {
  struct Row {
    const char* extension;
    SoundFileType type;
    std::uint32_t rate;
    std::uint16_t channels;
  };
  const Row rows[] = {
      {"ogg", SoundFileType::Vorbis, 22050, 1}, {"ogg", SoundFileType::Vorbis, 8000, 1},
      {"ogg", SoundFileType::Vorbis, 44100, 2}, {"opus", SoundFileType::Opus, 8000, 1},
      {"opus", SoundFileType::Opus, 44100, 2},  {"flac", SoundFileType::Flac, 8000, 1},
      {"flac", SoundFileType::Flac, 96000, 2},  {"mp3", SoundFileType::Mp3, 8000, 1},
      {"mp3", SoundFileType::Mp3, 48000, 2},
  };
  constexpr double kSeconds = 4;
  for (const Row& row : rows) {
    const std::string name = std::string(row.extension) + " " + std::to_string(row.rate) + " Hz " +
                             std::to_string(row.channels) + " ch";
    SCOPED_TRACE(name);
    test::TempDir dir;
    const std::string path = dir.File(std::string("take.") + row.extension);
    const std::string copy = dir.File(std::string("copy.") + row.extension);
    const auto acm = platform::MakeCodecAcm();
    SoundFileEncoder encoder(std::make_shared<platform::PosixFileSystem>(), acm,
                             platform::MakeSoundFileWriter(acm));
    encoder.SetType(row.type);
    encoder.FollowCapture(static_cast<std::int32_t>(row.rate),
                          static_cast<std::int16_t>(row.channels));
    ASSERT_EQ(encoder.Encoder_EncoderInit(test::Pcm16(row.rate, row.channels), path),
              TakeEncoder::ENC_OK);
    // A tone 36 dB down, as a quiet room records.
    auto input = test::SineBytes(static_cast<std::size_t>(row.rate * kSeconds), row.channels,
                                 static_cast<int>(row.rate));
    auto* samples = reinterpret_cast<std::int16_t*>(input.data());
    for (std::size_t i = 0; i < input.size() / 2; ++i)
      samples[i] = static_cast<std::int16_t>(samples[i] / 64);
    const std::size_t block = row.rate / 10 * 2 * row.channels;
    const double fileRate = encoder.FileRate(row.rate);
    double worst = 0;
    for (std::size_t at = 0; at < input.size(); at += block) {
      std::int32_t used = 0;
      ASSERT_EQ(encoder.Encoder_Encode(input.data() + at, static_cast<std::int32_t>(block), used),
                TakeEncoder::ENC_OK);
      test::WriteBytes(copy, ReadBytes(path));
      const double in = static_cast<double>(at + block) / 2 / row.channels / row.rate;
      const double out = static_cast<double>(DecodedFrames(copy)) / fileRate;
      worst = std::max(worst, in - out);
      ASSERT_LE(in - out, 1.0) << "after " << in << " s in, the file decodes for " << out << " s";
    }
    EXPECT_EQ(encoder.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
    std::printf("%s: the file on disk lags the input by at most %.2f s\n", name.c_str(), worst);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, SoundFileTest,
    ::testing::Values(Case{"flac", SoundFileType::Flac, 44100, 2, "flac", 44100, 0},
                      Case{"ogg", SoundFileType::Vorbis, 44100, 2, "vorbis", 44100, 2048},
                      Case{"opus", SoundFileType::Opus, 44100, 2, "opus", 48000, 960},
                      Case{"mp3", SoundFileType::Mp3, 22050, 1, "mp3", 22050, 0}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace corbelle

namespace corbelle {
namespace {

// The ends of what each row offers and takes, in mono and stereo, at a rate where they are
// offered: the program's writers write each into a file of the row's codec and channels.
TEST(SoundFileRows, TheWritersTakeTheEndsOfEachRowsSettingInMonoAndStereo) {
  test::TempDir dir;
  const auto acm = platform::MakeCodecAcm();
  SoundFileEncoder encoder(std::make_shared<platform::PosixFileSystem>(), acm,
                           platform::MakeSoundFileWriter(acm));
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    for (const std::uint32_t rate : {8000u, 44100u}) {
      const auto choices = type.Choices(rate);
      std::set<std::int32_t> ends{choices.front(), choices.back()};
      if (type.setting.atRate == nullptr) ends.insert({type.setting.lowest, type.setting.highest});
      for (const std::int32_t value : ends)
        for (const std::uint16_t channels : {1, 2}) {
          const std::string path = dir.File("take." + type.extension);
          SCOPED_TRACE(type.name + " " + std::to_string(value) + " at " + std::to_string(rate) +
                       " Hz, " + std::to_string(channels) + " channel(s)");
          encoder.SetType(*type.sound);
          encoder.SetSetting(value);
          const auto capture = test::Pcm16(static_cast<std::int32_t>(rate), channels);
          ASSERT_EQ(encoder.Encoder_EncoderInit(capture, path), TakeEncoder::ENC_OK);
          const auto tone = test::SineBytes(rate / 2, channels, static_cast<int>(rate));
          std::int32_t used = 0;
          ASSERT_EQ(
              encoder.Encoder_Encode(tone.data(), static_cast<std::int32_t>(tone.size()), used),
              TakeEncoder::ENC_OK);
          ASSERT_EQ(encoder.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
          EXPECT_EQ(Probe("stream=sample_rate,channels", path),
                    std::to_string(type.FileRate(rate)) + "\n" + std::to_string(channels));
        }
    }
  }
}

} // namespace
} // namespace corbelle
