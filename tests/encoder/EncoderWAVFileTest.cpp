// The encoder on real files, read back by independent readers.
#include "EncoderTestSupport.h"

#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/FakeAcm.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/Pcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corbelle {
namespace {

// The encoder as the program builds it: files on disk, the system's conversions.
struct DiskEncoder : EncoderWAV {
  DiskEncoder()
      : EncoderWAV(std::make_shared<platform::PosixFileSystem>(), platform::MakeSystemAcm()) {}
};

using test::Le32;
using test::ReadBytes;
using test::RunCommand;
using test::Tag;

// Hands the bytes over in blocks of the given size, as the capture ring does.
void EncodeInBlocks(EncoderWAV& encoder, const std::vector<std::uint8_t>& bytes,
                    std::size_t blockSize) {
  for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
    const auto length = static_cast<std::int32_t>(std::min(blockSize, bytes.size() - at));
    std::int32_t used = -1;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(bytes.data() + at, length, used));
    ASSERT_EQ(length, used);
  }
}

std::string Soxi(const std::string& option, const std::string& path) {
  return RunCommand("soxi " + option + " '" + path + "'");
}

std::string Ffprobe(const std::string& entry, const std::string& path) {
  return RunCommand("ffprobe -v error -show_entries " + entry + " -of default=nw=1:nk=1 '" + path +
                    "'");
}

// A duration ffprobe printed; nothing or "N/A" (no audio found) reads as 0.
double Seconds(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

struct Recording {
  int rate;
  std::int16_t channels;
  std::size_t frames;
  std::size_t blockSize;
};

// Read as the test's name too, so it is one word.
void PrintTo(const Recording& r, std::ostream* out) {
  *out << (r.channels == 2 ? "Stereo" : "Mono") << r.rate << "HzIn" << r.blockSize << "ByteBlocks";
}

class EncoderWAVRecordingTest : public ::testing::TestWithParam<Recording> {};

TEST_P(EncoderWAVRecordingTest, FileHoldsHeaderAndEveryBlockAndReadersAgree) {
  const Recording r = GetParam();
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  const auto audio = test::SineBytes(r.frames, r.channels, r.rate);
  const auto n = static_cast<std::uint32_t>(audio.size());

  const auto format = WaveFormat::MakePcm(static_cast<std::uint32_t>(r.rate),
                                          static_cast<std::uint16_t>(r.channels), 16)
                          .Serialize();

  DiskEncoder encoder;
  encoder.SetFormat(format.data(), 18, "id", "PCM");
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(r.rate, r.channels), path));
  EncodeInBlocks(encoder, audio, r.blockSize);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());

  const auto file = ReadBytes(path);
  ASSERT_EQ(n + 46, file.size());
  EXPECT_EQ("RIFF", Tag(file, 0));
  EXPECT_EQ(n + 38, Le32(file, 4));
  EXPECT_EQ("WAVE", Tag(file, 8));
  EXPECT_EQ("fmt ", Tag(file, 12));
  EXPECT_EQ(18u, Le32(file, 16));
  EXPECT_TRUE(std::equal(format.begin(), format.end(), file.begin() + 20));
  EXPECT_EQ("data", Tag(file, 38));
  EXPECT_EQ(n, Le32(file, 42));
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin() + 46));

  const double seconds = static_cast<double>(r.frames) / r.rate;
  EXPECT_EQ(std::to_string(r.rate), Soxi("-r", path));
  EXPECT_EQ(std::to_string(r.channels), Soxi("-c", path));
  EXPECT_NEAR(seconds, std::stod(Soxi("-D", path)), 1e-4);
  EXPECT_EQ(std::to_string(r.rate), Ffprobe("stream=sample_rate", path));
  EXPECT_EQ(std::to_string(r.channels), Ffprobe("stream=channels", path));
  EXPECT_NEAR(seconds, std::stod(Ffprobe("format=duration", path)), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Captures, EncoderWAVRecordingTest,
                         ::testing::Values(Recording{44100, 2, 43520, 10240},
                                           Recording{22050, 1, 30000, 10240},
                                           // one block longer than a second, in pieces
                                           Recording{44100, 2, 110250, 441000}),
                         ::testing::PrintToStringParamName());

// Runs the check in a child process that cannot override file permissions (root drops to nobody).
bool RunUnprivileged(const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const bool ok = check();
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(EncoderWAVFileFailureTest, FileThatCannotBeCreatedGivesNoFile) {
  test::TempDir dir;
  const std::string readOnly = dir.File("read-only.wav");
  test::WriteBytes(readOnly, {1, 2, 3});
  ASSERT_EQ(0, chmod(dir.Path().c_str(), 0755));
  // Root drops to nobody to try it, so the file must be nobody's own and read-only to it alone.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(readOnly.c_str(), 65534, 65534));
  }
  ASSERT_EQ(0, chmod(readOnly.c_str(), 0444));

  DiskEncoder encoder;
  EXPECT_EQ(EncoderWAV::ENC_NOFILE,
            encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), dir.File("missing/take.wav")));
  EXPECT_EQ(encoder.LastReason(), "No such file or directory");
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  EXPECT_TRUE(RunUnprivileged([&] {
    DiskEncoder inChild;
    return inChild.Encoder_EncoderInit(test::Pcm16(44100, 2), readOnly) == EncoderWAV::ENC_NOFILE &&
           !inChild.IsOpen() && inChild.LastReason() == "Permission denied";
  }));
  EXPECT_EQ(3u, ReadBytes(readOnly).size());
}

// A disk that takes not even the header refuses the start with its reason; the device the
// name stands for is left where it is, and the encoder takes the next file.
TEST(EncoderWAVFileFailureTest, AFullDiskRefusesTheStartWithItsReason) {
  DiskEncoder encoder;
  EXPECT_EQ(EncoderWAV::ENC_WRITEERROR,
            encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), "/dev/full"));
  EXPECT_EQ(encoder.LastReason(), "No space left on device");
  EXPECT_FALSE(encoder.IsOpen());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

  test::TempDir dir;
  const auto block = test::SineBytes(2560, 2, 44100);
  std::int32_t used = 0;
  EXPECT_EQ(EncoderWAV::ENC_OK,
            encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), dir.File("next.wav")));
  EXPECT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(block.data(), 10240, used));
  EXPECT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
  EXPECT_EQ(10240u + 46, ReadBytes(dir.File("next.wav")).size());
}

// Two recorders on one file through the file system's own lock: the second is refused with the
// reason before it empties anything, and the first one's take is whole.
TEST(EncoderWAVFileTest, ASecondRecorderOnTheSameFileIsRefusedAndTheFirstTakeStaysWhole) {
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  const auto block = test::SineBytes(2560, 2, 44100);
  DiskEncoder first, second;
  ASSERT_EQ(EncoderWAV::ENC_OK, first.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
  EncodeInBlocks(first, block, block.size());

  EXPECT_EQ(EncoderWAV::ENC_NOFILE, second.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
  EXPECT_EQ(second.LastReason(), platform::FileSystem::kHeldByAnother);
  EXPECT_EQ(46 + block.size(), ReadBytes(path).size());

  EncodeInBlocks(first, block, block.size());
  ASSERT_EQ(EncoderWAV::ENC_OK, first.Encoder_EncoderClose());
  const auto bytes = ReadBytes(path);
  ASSERT_EQ(46 + 2 * block.size(), bytes.size());
  EXPECT_EQ(test::Le32(bytes, 42), 2 * block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 46 + block.size()));
}

// The files of the folder, hidden ones included.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The old file stays byte for byte while the new one is written beside it, and the first block
// puts the new one in its place; a take that wrote no block leaves the old one and nothing else.
TEST(EncoderWAVFileTest, AnExistingFileStaysByteForByteUntilTheFirstBlock) {
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  const std::vector<std::uint8_t> old(100000, 0xFF);
  test::WriteBytes(path, old);
  ASSERT_EQ(0, chmod(path.c_str(), 0600));
  const auto block = test::SineBytes(100, 2, 44100);
  for (const bool withBlock : {false, true}) {
    SCOPED_TRACE(withBlock ? "a block" : "no block");
    DiskEncoder encoder;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
    EXPECT_EQ(old, ReadBytes(path));
    const auto entries = Entries(dir.Path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind(".take.wav.", 0), 0u) << entries[0];
    if (withBlock) EncodeInBlocks(encoder, block, block.size());
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"take.wav"});
    EXPECT_EQ(withBlock ? 46 + block.size() : old.size(), ReadBytes(path).size());
  }
  // The new file keeps the old one's permissions.
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A take killed in its first second, long before the header's refresh of every second: the
// file read while it is written holds its first block, and then its second, for sox and ffprobe.
TEST(EncoderWAVFileTest, AFileReadWhileItIsWrittenHoldsItsFirstBlockBeforeAnySecond) {
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  DiskEncoder encoder;
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
  const auto block = test::SineBytes(2560, 2, 44100);
  EncodeInBlocks(encoder, block, block.size());
  EXPECT_EQ("2560", Soxi("-s", path));
  EXPECT_NEAR(2560.0 / 44100, Seconds(Ffprobe("format=duration", path)), 1e-4);
  EncodeInBlocks(encoder, block, block.size());
  EXPECT_EQ("2560", Soxi("-s", path)) << "announced again only after a second";
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
  EXPECT_EQ("5120", Soxi("-s", path));
}

TEST(EncoderWAVFileTest, WithoutHeaderTheFileIsTheBareAudio) {
  test::TempDir dir;
  const std::string path = dir.File("take.raw");
  const auto audio = test::SineBytes(10000, 2, 44100);
  DiskEncoder encoder;
  encoder.SetWriteHeader(false);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
  EncodeInBlocks(encoder, audio, 10240);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
  EXPECT_EQ(audio, ReadBytes(path));
}

// A RIFF reader skips the pad byte after an odd fmt chunk; without it ffprobe finds no data tag.
// (sox reads its fmt chunk without skipping the pad, so it is no judge here.)
TEST(EncoderWAVFileTest, ReadersFindTheAudioBehindAnOddFormatChunk) {
  test::TempDir dir;
  const std::string path = dir.File("odd.wav");
  auto format = WaveFormat::MakePcm(44100, 2, 16);
  format.extra = {0};
  const auto record = format.Serialize();
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(),
                     std::make_shared<platform::FakeAcm>());
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "odd", "PCM");
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), path));
  EncodeInBlocks(encoder, test::SineBytes(44100, 2, 44100), 10240);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());

  EXPECT_EQ("2", Ffprobe("stream=channels", path));
  EXPECT_NEAR(1.0, Seconds(Ffprobe("format=duration", path)), 1e-4);
}

} // namespace
} // namespace corbelle
