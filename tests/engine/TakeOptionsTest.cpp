#include "EngineFixture.h"

#include "engine/PartName.h"
#include "engine/TakePlan.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/soundfile/FakeSoundFileWriter.h"
#include "platform/system/clock/FakeClock.h"

#include <algorithm>
#include <cstring>

namespace corbelle::testing {
namespace {

using State = RecordingState;
using Phase = RecordingController::Phase;
using platform::CodecFormats;
using platform::OutputCodec;

constexpr char kTake[] = "/home/user/take.wav";
constexpr std::size_t kBlock = 5120; // samples of one capture buffer

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// The data chunk of a WAV file as this encoder writes it, checked against its header.
std::vector<std::uint8_t> Data(const std::vector<std::uint8_t>& file) {
  const std::size_t fmt = Le32(file, 16);
  const std::size_t start = 20 + fmt + (fmt & 1) + 8;
  EXPECT_EQ(Le32(file, start - 4), file.size() - start);
  return {file.begin() + static_cast<std::ptrdiff_t>(start), file.end()};
}

std::vector<std::int16_t> Join(std::initializer_list<std::vector<std::int16_t>> pieces) {
  std::vector<std::int16_t> joined;
  for (const auto& piece : pieces)
    joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

std::vector<std::int16_t> Last(const std::vector<std::int16_t>& samples, std::size_t count) {
  return {samples.end() - static_cast<std::ptrdiff_t>(count), samples.end()};
}

// The output formats the takes are written in: PCM of the capture, and IMA ADPCM, whose blocks
// hold 2041 frames (stereo) and are not cut by a split.
struct Output {
  const char* name;
  bool stereo;
  bool adpcm;
};

class Takes : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    MakeEngine(platform::MakeCodecAcm());
    Recording().UseClock(clock_);
    clock_->Set(platform::Clock::TimePoint{} + std::chrono::hours(500000));
  }

  void StartIn(const Output& output, const TakeOptions& options) {
    const auto channels = static_cast<std::uint16_t>(output.stereo ? 2 : 1);
    const auto record =
        CodecFormats::Record(
            {output.adpcm ? OutputCodec::ImaAdpcm : OutputCodec::Pcm16, 44100, channels})
            .Serialize();
    encoder_->SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    Recording().Start(Choice(kTake, 44100, output.stereo, options));
    ASSERT_EQ(Recording().State(), State::Recording);
  }

  // The data of one take of samples in the encoder's current format, written at once.
  std::vector<std::uint8_t> SingleTake(const std::vector<std::int16_t>& samples, bool stereo) {
    EncoderWAV single(files_, platform::MakeCodecAcm());
    const auto record = encoder_->FormatRecord();
    single.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    EXPECT_EQ(single.Encoder_EncoderInit(WaveFormat::MakePcm(44100, stereo ? 2 : 1, 16), "/ref"),
              EncoderWAV::ENC_OK);
    std::int32_t used = 0;
    single.Encoder_Encode(samples.data(), static_cast<std::int32_t>(samples.size() * 2), used);
    single.Encoder_EncoderClose();
    return Data(Contents("/ref"));
  }

  // The data of the take's files one after the other; the first keeps the chosen name unless
  // the take was split by the options.
  std::vector<std::uint8_t> JoinedParts(int parts, bool firstNumbered) {
    std::vector<std::uint8_t> joined;
    for (int part = 1; part <= parts; ++part) {
      const auto data =
          Data(Contents(part == 1 && !firstNumbered ? std::string(kTake) : PartName(kTake, part)));
      joined.insert(joined.end(), data.begin(), data.end());
    }
    return joined;
  }

  std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>();
};

const Output kOutputs[] = {{"mono", false, false},
                           {"stereo", true, false},
                           {"adpcm stereo", true, true},
                           {"adpcm mono", false, true}};

TEST(PartNameTest, NumbersThePartBeforeTheExtension) {
  EXPECT_EQ(PartName("/a/take.wav", 1), "/a/take-0001.wav");
  EXPECT_EQ(PartName("/a/take.b.wav", 12), "/a/take.b-0012.wav");
  EXPECT_EQ(PartName("/a.d/take", 2), "/a.d/take-0002");
  EXPECT_EQ(PartName("/a/.take", 3), "/a/.take-0003");
  // From part 9000 on a 9 announces each further digit.
  EXPECT_EQ(PartName("t.wav", 8999), "t-8999.wav");
  EXPECT_EQ(PartName("t.wav", 9000), "t-909000.wav");
  EXPECT_EQ(PartName("t.wav", 89999), "t-989999.wav");
  EXPECT_EQ(PartName("t.wav", 90000), "t-99090000.wav");
}

// As a shell lists "t-*.wav": in the parts' order, whatever their number (three digits of the
// earlier naming put part 1000 before part 101).
TEST(PartNameTest, NamesSortInThePartsOrderForAnyNumberOfParts) {
  std::string last = PartName("t.wav", 1);
  for (int part = 2; part <= 1000000; part += part < 100000 ? 1 : 7) {
    const std::string name = PartName("t.wav", part);
    ASSERT_LT(last, name) << "part " << part;
    last = name;
  }
}

// The run of an earlier take's parts beside a name, in this naming or the three digits of
// earlier versions, from part 1, or from part 2 when the first kept the chosen name.
TEST(PartNameTest, EarlierPartsAreTheRunFromTheFirstInEitherNaming) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> parts;
  } cases[] = {
      {{}, {}},
      {{"/a/take.wav"}, {}},
      {{"/a/take-0001.wav", "/a/take-0002.wav", "/a/take-0004.wav"},
       {"/a/take-0001.wav", "/a/take-0002.wav"}},
      {{"/a/take-001.wav", "/a/take-002.wav", "/a/take-0003.wav"},
       {"/a/take-001.wav", "/a/take-002.wav", "/a/take-0003.wav"}},
      {{"/a/take.wav", "/a/take-0002.wav", "/a/take-0003.wav"},
       {"/a/take-0002.wav", "/a/take-0003.wav"}},
      {{"/a/take-0001.flac", "/a/other-0001.wav", "/a/take-2024.wav"}, {}},
  };
  for (const auto& c : cases) {
    platform::FakeFileSystem files;
    for (const std::string& file : c.files)
      files.AddFile(file);
    files.AddFolder("/a/take-0005.wav");
    EXPECT_EQ(EarlierParts(files, "/a/take.wav"), c.parts);
  }
  EXPECT_EQ(DescribeParts({"/a/take-0001.wav"}), "/a/take-0001.wav, a part of an earlier take");
  EXPECT_EQ(DescribeParts({"/a/take-001.wav", "/a/take-002.wav", "/a/take-0003.wav"}),
            "/a/take-001.wav to take-0003.wav, the 3 parts of an earlier take");
}

// A split take whose name has an earlier take's parts beside it asks first; declined, nothing
// changes. Accepted, the parts stay until the take's first block, then only the take's own are
// there: a take stopped before it leaves them all. A take not split asks nothing.
TEST_F(Takes, ASplitTakeReplacesAnEarlierTakesPartsAtItsFirstBlock) {
  const std::vector<std::string> earlier = {PartName(kTake, 1), PartName(kTake, 2),
                                            PartName(kTake, 3), PartName(kTake, 4),
                                            "/home/user/take-005.wav"};
  for (const std::string& part : earlier)
    files_->AddFile(part, {'o', 'l', 'd'});
  Recording().UseFiles(files_);
  std::vector<std::vector<std::string>> asked;
  bool answer = false;
  Recording().OnMayReplaceParts([&](const std::vector<std::string>& parts) {
    asked.push_back(parts);
    return answer;
  });
  const auto untouched = [&] {
    return std::all_of(earlier.begin(), earlier.end(), [&](const std::string& part) {
      return files_->HasFile(part) && Contents(part) == std::vector<std::uint8_t>{'o', 'l', 'd'};
    });
  };
  TakeOptions split;
  split.splitSeconds = 0.1;
  Recording().Start(Choice(kTake, 44100, true, split));
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_TRUE(warnings_.empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], earlier);
  EXPECT_TRUE(untouched());

  answer = true;
  StartIn(kOutputs[1], split);
  Recording().Stop();
  EXPECT_TRUE(untouched()) << "a take with no frame replaced the earlier parts";
  StartIn(kOutputs[1], split);
  EXPECT_TRUE(untouched()) << "the earlier parts went before the first block";
  Deliver(1, test::Noise(kBlock, 1, 1000));
  EXPECT_FALSE(files_->HasFile(PartName(kTake, 2)));
  EXPECT_FALSE(files_->HasFile("/home/user/take-005.wav"));
  Deliver(2, test::Noise(kBlock, 2, 1000));
  Recording().Stop();
  EXPECT_EQ(Recording().FileCount(), 2);
  for (const std::string& part : earlier)
    EXPECT_EQ(files_->HasFile(part), part == PartName(kTake, 1) || part == PartName(kTake, 2))
        << part;
  EXPECT_NE(Contents(PartName(kTake, 1)), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(asked.size(), 3u);

  StartIn(kOutputs[1], TakeOptions{});
  Recording().Stop();
  EXPECT_EQ(asked.size(), 3u) << "a take not split asked about parts";
}

// Split by time inside a block, by size, and past the WAV size limit (lowered here): the parts
// joined hold the bytes one take would, whatever the output format's blocks.
TEST_F(Takes, PartsJoinedAreOneRecording) {
  struct Split {
    const char* name;
    double seconds;
    std::uint64_t bytes;
    std::uint64_t wavLimit;
  };
  const Split splits[] = {{"every 0.1 s", 0.1, 0, 0},
                          {"every 30000 bytes", 0, 30000, 0},
                          {"at the WAV limit", 0, 0, 25000}};
  const auto samples = test::Noise(12 * kBlock, 5, 20000);
  for (const Output& output : kOutputs) {
    for (const Split& split : splits) {
      SCOPED_TRACE(std::string(output.name) + ", " + split.name);
      files_ = std::make_shared<platform::FakeFileSystem>();
      MakeEngine(platform::MakeCodecAcm());
      Recording().UseClock(clock_);
      // Compressed about 4:1, ADPCM files are smaller for as many of them.
      const std::uint64_t scale = output.adpcm ? 2 : 1;
      if (split.wavLimit > 0) encoder_->SetFileSizeLimit(split.wavLimit / scale);
      TakeOptions options;
      options.splitSeconds = split.seconds;
      options.splitBytes = split.bytes / scale;
      StartIn(output, options);
      for (std::size_t at = 0; at < samples.size(); at += kBlock)
        Deliver(1, {samples.begin() + static_cast<std::ptrdiff_t>(at),
                    samples.begin() + static_cast<std::ptrdiff_t>(at + kBlock)});
      const int parts = Recording().Part();
      Recording().Stop();
      ASSERT_TRUE(warnings_.empty()) << warnings_[0];
      ASSERT_GE(parts, 3);
      EXPECT_EQ(JoinedParts(parts, split.wavLimit == 0), SingleTake(samples, output.stereo));
      EXPECT_FALSE(files_->HasFile(PartName(kTake, parts + 1)));
      EXPECT_NE(files_->HasFile(kTake), split.wavLimit == 0);
      const std::size_t frameBytes = output.stereo ? 4 : 2;
      if (split.seconds > 0 && !output.adpcm) {
        EXPECT_EQ(Data(Contents(PartName(kTake, 1))).size(), 4410 * frameBytes);
      }
      if (split.bytes > 0) {
        EXPECT_LE(Contents(PartName(kTake, 1)).size(), options.splitBytes);
      }
    }
  }
}

// A block larger than a whole WAV file may be (the limit lowered here) is refused with the size
// warning, not continued.
TEST_F(Takes, ABlockNoFileCanHoldStopsWithTheWarning) {
  encoder_->SetFileSizeLimit(1000);
  StartIn(kOutputs[1], TakeOptions{});
  Deliver(1, test::Noise(kBlock, 1, 1000));
  EXPECT_EQ(Recording().State(), State::Idle);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("4 GB"), std::string::npos);
}

// The take's size and the size a WAV file can describe (lowered here to two blocks and a bit)
// are two limits: a take allowed more than one file holds goes on in the next file, and stops
// only at its own size, with its reason. A split by size at the same time keeps both.
TEST_F(Takes, ATakeLimitAboveTheWavLimitGoesOnInTheNextFiles) {
  const std::uint64_t file = 46 + 2 * 10240 + 100;
  const struct {
    const char* name;
    std::uint64_t splitBytes;
  } splits[] = {{"not split", 0}, {"split by a size above the WAV limit", 3 * file}};
  for (const auto& split : splits) {
    SCOPED_TRACE(split.name);
    files_ = std::make_shared<platform::FakeFileSystem>();
    MakeEngine(platform::MakeCodecAcm());
    warnings_.clear();
    encoder_->SetFileSizeLimit(file);
    TakeOptions options;
    options.maxBytes = 3 * file; // 7 blocks' worth: 3 files of 2 blocks, then one more block
    options.splitBytes = split.splitBytes;
    StartIn(kOutputs[1], options);
    for (int block = 0; block < 12 && Recording().IsRecording(); ++block)
      Deliver(1, test::Noise(kBlock, block + 1, 1000));
    EXPECT_FALSE(Recording().IsRecording()) << "the take passed its size";
    EXPECT_TRUE(warnings_.empty()) << warnings_[0];
    EXPECT_EQ(Recording().EndReason(), "Stopped at " + TakePlan::SizeText(options.maxBytes));
    EXPECT_EQ(Recording().FramesRecorded(), 6 * 2560) << "every file full up to the take's size";
    EXPECT_LE(Recording().TakeBytes(), options.maxBytes);
    EXPECT_EQ(Recording().FileCount(), 3);
  }
}

// A split that no file could begin is refused at the Start, before any file: a time under one
// frame, and a WAV size under the smallest file of one captured block, in PCM and in IMA ADPCM
// (whose files begin with what the last one left of a block). At that smallest size the take
// goes on block after block, each file at or under the size.
TEST_F(Takes, ASplitNoFileCanBeginIsRefusedAtTheStart) {
  TakeOptions underAFrame;
  underAFrame.splitSeconds = 0.4 / 44100;
  Recording().Start(Choice(kTake, 44100, true, underAFrame));
  EXPECT_EQ(Recording().State(), State::Idle);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("shorter than one frame at 44100 Hz"), std::string::npos)
      << warnings_[0];
  EXPECT_TRUE(files_->Log().empty()) << "a file was made";
  const auto samples = test::Noise(12 * kBlock, 3, 20000);
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.name);
    files_ = std::make_shared<platform::FakeFileSystem>();
    MakeEngine(platform::MakeCodecAcm());
    warnings_.clear();
    TakeOptions options;
    // What StartIn records in: the smallest file is the output format's.
    const auto channels = static_cast<std::uint16_t>(output.stereo ? 2 : 1);
    const auto record =
        CodecFormats::Record(
            {output.adpcm ? OutputCodec::ImaAdpcm : OutputCodec::Pcm16, 44100, channels})
            .Serialize();
    encoder_->SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    const std::uint64_t smallest =
        encoder_->SmallestFile(kTake, WaveFormat::MakePcm(44100, channels, 16), 2 * kBlock);
    ASSERT_GT(smallest, 2 * kBlock / (output.adpcm ? 4 : 1));
    options.splitBytes = smallest - 1;
    Recording().Start(Choice(kTake, 44100, output.stereo, options));
    EXPECT_EQ(Recording().State(), State::Idle);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("smaller than a file of one captured block"), std::string::npos)
        << warnings_[0];
    EXPECT_TRUE(files_->Log().empty()) << "a file was made";
    warnings_.clear();
    options.splitBytes = smallest;
    StartIn(output, options);
    for (std::size_t at = 0; at < samples.size(); at += kBlock)
      Deliver(1, {samples.begin() + static_cast<std::ptrdiff_t>(at),
                  samples.begin() + static_cast<std::ptrdiff_t>(at + kBlock)});
    const int parts = Recording().Part();
    ASSERT_TRUE(Recording().IsRecording()) << (warnings_.empty() ? "" : warnings_[0]);
    Recording().Stop();
    EXPECT_TRUE(warnings_.empty()) << warnings_[0];
    EXPECT_GE(parts, 6);
    for (int part = 1; part <= parts; ++part)
      EXPECT_LE(Contents(PartName(kTake, part)).size(), smallest) << "part " << part;
    EXPECT_EQ(JoinedParts(parts, true), SingleTake(samples, output.stereo));
  }
}

// A FLAC take split by size and ended by one, through a writer that holds up to 4096 frames
// back as a codec holds its block: each file ends at or a little under its size, the take at its
// limit with the reason, and the files joined hold every frame once.
TEST_F(Takes, ACompressedTakeSplitsAndStopsBySizeCountingWhatTheWriterHolds) {
  auto writer = std::make_shared<platform::FakeSoundFileWriter>();
  writer->HoldFrames(4096);
  MakeEngine(platform::MakeCodecAcm(), writer);
  const std::string take = "/home/user/take.flac";
  TakeOptions options;
  options.splitBytes = 200 * 1024;
  options.maxBytes = 500 * 1024;
  Recording().Start(Choice(take, 44100, true, options));
  ASSERT_EQ(Recording().State(), State::Recording);
  const auto samples = test::Noise(60 * kBlock, 9, 20000);
  for (std::size_t at = 0; at < samples.size() && Recording().IsRecording(); at += kBlock)
    Deliver(1, {samples.begin() + static_cast<std::ptrdiff_t>(at),
                samples.begin() + static_cast<std::ptrdiff_t>(at + kBlock)});
  ASSERT_EQ(Recording().State(), State::Idle) << "the take did not stop at its size";
  EXPECT_TRUE(warnings_.empty()) << warnings_[0];
  EXPECT_EQ(Recording().EndReason(), "Stopped at 500 KB");
  ASSERT_EQ(Recording().Part(), 3);
  std::vector<std::uint8_t> joined;
  for (int part = 1; part <= 3; ++part) {
    SCOPED_TRACE(part);
    const auto& bytes = Contents(PartName(take, part));
    EXPECT_LE(bytes.size(), part < 3 ? options.splitBytes : options.maxBytes - joined.size());
    if (part < 3) {
      EXPECT_GE(bytes.size(), options.splitBytes * 8 / 10) << "ended far too early";
    }
    joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  EXPECT_FALSE(files_->HasFile(PartName(take, 4)));
  ASSERT_EQ(joined.size(), static_cast<std::size_t>(Recording().FramesRecorded()) * 4);
  EXPECT_EQ(std::memcmp(joined.data(), samples.data(), joined.size()), 0);
}

// Sound-activated at -30 dBFS, 1 s of hold and 1 s of pre-roll, at 44.1 kHz: blocks of 5120
// samples. Quiet blocks are noise at -50 dBFS; the first tone begins inside its block.
TEST_F(Takes, SoundActivatedWritesThePreRollAndLeavesOutThePause) {
  for (const Output& output : kOutputs) {
    for (const bool splitOnPause : {false, true}) {
      SCOPED_TRACE(std::string(output.name) + (splitOnPause ? ", split at pauses" : ""));
      files_ = std::make_shared<platform::FakeFileSystem>();
      MakeEngine(platform::MakeCodecAcm());
      const std::size_t channels = output.stereo ? 2 : 1;
      const std::size_t second = 44100 * channels;
      std::vector<std::vector<std::int16_t>> blocks;
      for (unsigned i = 0; i < 42; ++i)
        blocks.push_back(test::Noise(kBlock, i + 1, 100));
      for (unsigned i : {10u, 11u, 12u, 30u})
        blocks[i] = test::Noise(kBlock, i + 1, 10000);
      std::fill_n(blocks[10].begin(), kBlock / 2, std::int16_t{50}); // the onset inside the block
      TakeOptions options;
      options.thresholdDb = -30;
      options.holdSeconds = output.stereo ? 0.5 : 1.0;
      options.preRollSeconds = 1.0;
      options.splitOnPause = splitOnPause;
      StartIn(output, options);
      std::vector<Phase> phases;
      for (const auto& block : blocks) {
        Deliver(1, block);
        phases.push_back(Recording().CurrentPhase());
      }
      EXPECT_EQ(phases[9], Phase::WaitingForSound);
      EXPECT_EQ(phases[10], Phase::Writing);
      EXPECT_EQ(phases[29], Phase::WaitingForSound);
      // The hold: a whole 1 s (or 0.5 s) of quiet after the last sound, then the pause.
      const std::size_t held = (output.stereo ? second / 2 : second) / kBlock;
      const std::size_t pause = 13 + held;
      std::vector<std::int16_t> first;
      for (std::size_t i = 0; i < 10; ++i)
        first.insert(first.end(), blocks[i].begin(), blocks[i].end());
      first = Last(first, std::min(first.size(), second));
      for (std::size_t i = 10; i < pause; ++i)
        first.insert(first.end(), blocks[i].begin(), blocks[i].end());
      // The pre-roll of the second resume holds only what followed the pause.
      std::vector<std::int16_t> gap;
      for (std::size_t i = pause; i < 30; ++i)
        gap.insert(gap.end(), blocks[i].begin(), blocks[i].end());
      auto secondPart = Last(gap, std::min(gap.size(), second));
      for (std::size_t i = 30; i <= 30 + held; ++i)
        secondPart.insert(secondPart.end(), blocks[i].begin(), blocks[i].end());
      EXPECT_EQ(phases[pause - 1], Phase::Writing);
      EXPECT_EQ(phases[pause], Phase::WaitingForSound);
      Recording().Stop();
      ASSERT_TRUE(warnings_.empty());
      const std::uint64_t frames = (first.size() + secondPart.size()) / channels;
      EXPECT_EQ(Recording().FramesRecorded(), static_cast<std::int64_t>(frames));
      if (splitOnPause) {
        EXPECT_EQ(Data(Contents(PartName(kTake, 1))), SingleTake(first, output.stereo));
        EXPECT_EQ(Data(Contents(PartName(kTake, 2))), SingleTake(secondPart, output.stereo));
      } else {
        EXPECT_EQ(Data(Contents(kTake)), SingleTake(Join({first, secondPart}), output.stereo));
      }
    }
  }
}

// A pre-roll longer than the pause before a resume writes the pause once, not what was written
// before it again.
TEST_F(Takes, PreRollLongerThanThePauseWritesNothingTwice) {
  TakeOptions options;
  options.thresholdDb = -30;
  options.holdSeconds = 0.1; // 4410 frames: the second quiet block pauses
  options.preRollSeconds = 5;
  StartIn(kOutputs[0], options);
  const auto tone = test::Noise(kBlock, 1, 10000);
  const auto quiet = test::Noise(kBlock, 2, 100);
  for (const auto* block : {&quiet, &tone, &quiet, &quiet, &tone})
    Deliver(1, *block);
  Recording().Stop();
  EXPECT_EQ(Data(Contents(kTake)), SingleTake(Join({quiet, tone, quiet, quiet, tone}), false));
}

// A file of the take's name, and a part of an earlier take, stay byte for byte while the take
// waits for its start time, and a take stopped before it leaves them so, nothing beside them,
// with the reason; for a FLAC take as for a WAV one. Its first block replaces them.
TEST_F(Takes, ATakeStoppedBeforeItsFirstFrameLeavesTheFilesAsTheyWere) {
  MakeEngine(platform::MakeCodecAcm(), std::make_shared<platform::FakeSoundFileWriter>());
  Recording().UseClock(clock_);
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  for (const char* name : {"/home/user/take.wav", "/home/user/take.flac"}) {
    SCOPED_TRACE(name);
    const std::string part = PartName(name, 1);
    for (const bool split : {false, true}) {
      const std::string file = split ? part : name;
      files_->AddFile(file, old);
      TakeOptions options;
      options.startAt = clock_->Now() + std::chrono::seconds(10);
      options.splitSeconds = split ? 1 : 0;
      Recording().Start(Choice(name, 44100, true, options));
      ASSERT_EQ(Recording().State(), State::Recording);
      Deliver(3, test::Noise(kBlock, 3, 8000));
      EXPECT_EQ(Contents(file), old);
      Recording().Stop();
      EXPECT_EQ(Recording().EndReason(), "Nothing was recorded");
      EXPECT_TRUE(warnings_.empty());
      EXPECT_EQ(Contents(file), old);
      EXPECT_FALSE(files_->HasFile(platform::FakeFileSystem::TemporaryFor(file)));
      if (!split) {
        EXPECT_FALSE(files_->HasFile(part));
      }
    }
    // Once the start time has come, the first block puts the take in the part's place.
    TakeOptions options;
    options.startAt = clock_->Now() + std::chrono::seconds(10);
    options.splitSeconds = 1;
    Recording().Start(Choice(name, 44100, true, options));
    clock_->Advance(std::chrono::seconds(10));
    Deliver(1, test::Noise(kBlock, 3, 8000));
    EXPECT_NE(Contents(part), old);
    Recording().Stop();
    EXPECT_EQ(Recording().EndReason(), "");
    EXPECT_EQ(Contents(name), old) << "the chosen file was never the split take's";
  }
}

// The timer: nothing is written before the start time though the levels show; the stop time, a
// duration or a size ends the take as Stop does, and the take says which.
TEST_F(Takes, TheTimerStartsAndStopsTheTake) {
  const auto block = test::Noise(kBlock, 3, 8000);
  const auto now = clock_->Now();
  TakeOptions options;
  options.startAt = now + std::chrono::seconds(10);
  options.stopAt = now + std::chrono::seconds(20);
  StartIn(kOutputs[1], options);
  Deliver(2, block);
  EXPECT_EQ(Recording().CurrentPhase(), Phase::WaitingForStart);
  EXPECT_EQ(Recording().intSamples(), block);
  EXPECT_EQ(Recording().FramesRecorded(), 0);
  clock_->Advance(std::chrono::seconds(10));
  Deliver(3, block);
  EXPECT_EQ(Recording().CurrentPhase(), Phase::Writing);
  EXPECT_EQ(Recording().FramesRecorded(), 3 * 2560);
  clock_->Advance(std::chrono::seconds(10));
  Deliver(1, block);
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_EQ(Recording().FramesRecorded(), 3 * 2560);
  EXPECT_EQ(Recording().EndReason().rfind("Stopped at ", 0), 0u) << Recording().EndReason();
  EXPECT_TRUE(warnings_.empty());

  options = {};
  options.stopAfterSeconds = 0.25; // 11025 frames, inside the fifth block
  StartIn(kOutputs[1], options);
  Deliver(6, block);
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_EQ(Data(Contents(kTake)).size(), 11025u * 4);
  EXPECT_EQ(Recording().EndReason(), "Stopped after 00:00:00.250");

  // A take that ends where a file does leaves no empty file after it.
  options = {};
  options.stopAfterSeconds = 0.2;
  options.splitSeconds = 0.1;
  StartIn(kOutputs[1], options);
  Deliver(4, block);
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_EQ(Data(Contents(PartName(kTake, 2))).size(), 4410u * 4);
  EXPECT_FALSE(files_->HasFile(PartName(kTake, 3)));

  options = {};
  options.maxBytes = 46 + 3 * 10240 + 100;
  options.splitBytes = 46 + 10240 + 100;
  StartIn(kOutputs[1], options);
  Deliver(6, block);
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_EQ(Recording().Part(), 3);
  // The last file takes what of a block still fits the take's size, two frames, to the byte.
  EXPECT_EQ(Recording().TakeBytes(), options.maxBytes);
  EXPECT_EQ(Recording().FramesRecorded(), 3 * 2560 + 2);
  EXPECT_EQ(Recording().EndReason().rfind("Stopped at ", 0), 0u) << Recording().EndReason();
  EXPECT_TRUE(warnings_.empty());
}

} // namespace
} // namespace corbelle::testing
