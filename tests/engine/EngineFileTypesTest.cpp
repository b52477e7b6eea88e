// Takes recorded through the engine as every file type, from the scripted capture device into
// real files, read back by ffprobe and ffmpeg: the type the name asks for, the capture's rate
// and channels (Opus at 48 kHz), the take's length, and for FLAC every captured sample, split by
// size as well; MP3 split by time, each part exactly its frames.
#include "RealFilesEngine.h"
#include "capture/RecorderFakes.h"
#include "encoder/SoundFileEncoder.h"
#include "engine/PartName.h"
#include "engine/RecordingEngine.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/clock/FakeClock.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/CommandOutput.h"
#include "support/LocalTime.h"
#include "support/Pcm.h"
#include "support/Signals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace corbelle {
namespace {

using test::CommandOutput;

// A take of 44.1 kHz stereo into path from the first device.
TakeChoice Choice(const std::string& path, const TakeOptions& options) {
  TakeChoice choice;
  choice.file = path;
  choice.device = 0;
  choice.rate = 44100;
  choice.options = options;
  return choice;
}

class EngineFileTypes : public ::testing::Test {
protected:
  EngineFileTypes() : engine_(test::MakeRealFilesEngine(fakes_)) {}

  // Three seconds of noise at 44.1 kHz stereo in blocks of the capture's buffer, 5120 samples.
  std::vector<std::int16_t> Record(const std::string& path, const TakeOptions& options = {},
                                   int amplitude = 12000) {
    engine_->Output().FollowCapture(44100, 2);
    engine_->Recording().Start(Choice(path, options));
    EXPECT_TRUE(engine_->Recording().IsRecording()) << path;
    std::vector<std::int16_t> all;
    for (unsigned i = 0; i < 52; ++i) {
      const auto block = test::Noise(5120, i + 1, amplitude);
      all.insert(all.end(), block.begin(), block.end());
      fakes_.waveIn->Fill(1, test::SamplesAt(fakes_.waveIn->OpenedFormat(), block));
      fakes_.windows->Pump();
    }
    engine_->Recording().Stop();
    return all;
  }

  static std::vector<std::int16_t> Decode(const std::string& path) {
    CommandOutput("ffmpeg -v error -i '" + path + "' -f s16le '" + path + ".raw'");
    std::ifstream raw(path + ".raw", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(raw), {}};
    std::vector<std::int16_t> decoded(bytes.size() / 2);
    std::memcpy(decoded.data(), bytes.data(), decoded.size() * 2);
    return decoded;
  }

  test::RecorderFakes fakes_;
  std::unique_ptr<RecordingEngine> engine_;
  test::TempDir dir_;
};

TEST_F(EngineFileTypes, EachTypeIsRecordedAsItsNameSays) {
  const std::pair<const char*, const char*> cases[] = {
      {"take.wav", "pcm_s16le\n44100\n2\n"}, {"take.flac", "flac\n44100\n2\n"},
      {"take.ogg", "vorbis\n44100\n2\n"},    {"take.opus", "opus\n48000\n2\n"},
      {"take.mp3", "mp3\n44100\n2\n"},
  };
  for (const auto& [name, stream] : cases) {
    SCOPED_TRACE(name);
    const std::string path = dir_.File(name);
    const auto captured = Record(path);
    // Counted once the writer finished the file, its last block and tags included.
    EXPECT_EQ(engine_->Recording().TakeBytes(), std::filesystem::file_size(path));
    EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels"
                            " -of default=nw=1:nk=1 '" +
                            path + "'"),
              stream);
    // 133120 frames: 3.019 s, less or more only by the codec's delay and padding.
    const double seconds = std::stod(CommandOutput(
        "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'"));
    EXPECT_NEAR(seconds, 133120.0 / 44100, 0.06);
    if (std::string(name) == "take.flac") {
      EXPECT_EQ(Decode(path), captured);
    }
  }
}

// Split by size, a FLAC take of steady noise at full scale, which hardly compresses, is files of
// at most that size and, after the first (whose forecast has only the input's size to go by), no
// more than a tenth under it, each a stream of its own; they decode and join to every captured
// sample once. 20 KB is two captured blocks of the noise: the file takes what fits of the block
// that would pass the size.
TEST_F(EngineFileTypes, AFlacTakeSplitBySizeIsWholeStreamsJustUnderTheSize) {
  TakeOptions options;
  options.splitBytes = 20 * 1024;
  const auto captured = Record(dir_.File("take.flac"), options, 32768);
  const int parts = engine_->Recording().Part();
  ASSERT_GE(parts, 4);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("take.flac")));
  std::vector<std::int16_t> joined;
  for (int part = 1; part <= parts; ++part) {
    const std::string path = PartName(dir_.File("take.flac"), part);
    SCOPED_TRACE(path);
    const auto size = std::filesystem::file_size(path);
    EXPECT_LE(size, options.splitBytes);
    if (part > 1 && part < parts) {
      EXPECT_GE(size, options.splitBytes * 9 / 10) << "ended too early";
    }
    const auto decoded = Decode(path);
    joined.insert(joined.end(), decoded.begin(), decoded.end());
  }
  EXPECT_EQ(joined, captured);
}

// Split every second, an MP3 take is streams that each play exactly their frames, their info
// frames giving players LAME's delay and the padding of their last frames: joined, they play
// without a gap where they meet. ffprobe counts the samples it decodes.
TEST_F(EngineFileTypes, AnMp3TakeSplitEverySecondIsPartsThatPlayExactlyTheirFrames) {
  TakeOptions options;
  options.splitSeconds = 1;
  Record(dir_.File("take.mp3"), options);
  ASSERT_EQ(engine_->Recording().Part(), 4);
  // 133120 frames: three seconds and 820 frames.
  const int frames[] = {44100, 44100, 44100, 820};
  for (int part = 1; part <= 4; ++part) {
    const std::string path = PartName(dir_.File("take.mp3"), part);
    SCOPED_TRACE(path);
    EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries frame=nb_samples -of csv=p=0 '" + path +
                            "' | awk '{ n += $1 } END { print n }'"),
              std::to_string(frames[part - 1]) + "\n");
    EXPECT_EQ(Decode(path).size(), static_cast<std::size_t>(frames[part - 1]) * 2);
  }
}

// A take started before its start time and split every second, its blocks coming in bursts of
// sixteen as the test server sends them: each file is dated by the moment its first frame was
// captured, and not by the start of the command, the opening of the file or the arrival of a
// burst. The start at 06:00:00.5 comes with the third burst, whose first frame was captured at
// 06:00:00.36, and each part begins a second after the one before it.
TEST_F(EngineFileTypes, EachFileIsDatedByTheMomentItsFirstFrameWasCaptured) {
  const auto clock = std::make_shared<platform::FakeClock>();
  engine_->Recording().UseClock(clock);
  const auto began = test::LocalTime(2027, 1, 3, 5, 59, 58) + std::chrono::milliseconds(500);
  constexpr std::int64_t kFrames = 2560; // of a captured block
  constexpr std::int64_t kBurst = 16;    // blocks
  const auto captured = [&](std::int64_t frames) {
    return began + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(static_cast<double>(frames) / 44100.0));
  };
  for (const char* name : {"take.flac", "take.ogg", "take.opus", "take.mp3"}) {
    SCOPED_TRACE(name);
    clock->Set(began);
    TakeOptions options;
    options.startAt = began + std::chrono::seconds(2);
    options.splitSeconds = 1;
    engine_->Output().FollowCapture(44100, 2);
    engine_->Recording().Start(Choice(dir_.File(name), options));
    ASSERT_TRUE(engine_->Recording().IsRecording());
    for (std::int64_t block = 0; block < 6 * kBurst; ++block) {
      // A burst arrives when its last block has been captured.
      clock->Set(captured((block / kBurst + 1) * kBurst * kFrames));
      fakes_.waveIn->Fill(
          1, test::SamplesAt(fakes_.waveIn->OpenedFormat(),
                             test::Noise(2 * kFrames, static_cast<unsigned>(block) + 1, 12000)));
      fakes_.windows->Pump();
    }
    engine_->Recording().Stop();
    ASSERT_GE(engine_->Recording().Part(), 3);
    for (int part = 1; part <= 3; ++part) {
      const std::string path = PartName(dir_.File(name), part);
      const std::string date =
          SoundFileEncoder::IsoDate(captured(2 * kBurst * kFrames + (part - 1) * 44100));
      const std::string tags =
          CommandOutput("ffprobe -v error -show_entries format_tags=date:stream_tags=date"
                        " -of default=nw=1:nk=1 '" +
                        path + "'");
      // ID3v2.4's date has no zone.
      EXPECT_EQ(tags.substr(0, 19), date.substr(0, 19)) << path << ": " << tags;
    }
  }
}

} // namespace
} // namespace corbelle
