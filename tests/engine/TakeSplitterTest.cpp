// A take's files on their own: the splitter writes blocks through a WAV encoder into files kept in
// memory, as the controller hands it them, and each case reads back which files it made and how
// many frames each holds.
#include "engine/TakeSplitter.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/FakeFileSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace corbelle::testing {
namespace {

constexpr char kTake[] = "/rec/take.wav";
constexpr std::uint64_t kHeader = 46;
constexpr std::int32_t kRate = 8000; // mono: a frame is 2 bytes
constexpr std::int64_t kWriteAll = TakeSplitter::kNoLimit;

// What a take wrote: each file's frames, the number of files and why the last Write stopped.
struct Outcome {
  std::map<std::string, std::int64_t> files;
  int fileCount = 0;
  TakeSplitter::Stop stop = TakeSplitter::Stop::None;
  std::int64_t frames = 0; // written by the Writes together

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  for (const auto& [name, frames] : outcome.files)
    *out << name << ": " << frames << " frames; ";
  *out << outcome.fileCount << " files, stop " << static_cast<int>(outcome.stop) << ", "
       << outcome.frames << " frames";
}

// One step of a take: a block of that many frames, or a pause of the sound.
struct Step {
  std::int64_t frames = 0;
  bool pause = false;
};
constexpr Step Pause{0, true};

std::string Name(int part) {
  if (part == 0) return kTake;
  char name[32];
  std::snprintf(name, sizeof name, "/rec/take-%04d.wav", part);
  return name;
}

std::uint64_t FileOf(std::int64_t frames) {
  return kHeader + 2 * static_cast<std::uint64_t>(frames);
}

// A take of fresh files: the steps run as the controller runs them, up to the first Write that
// stops, then the take is finished.
Outcome Take(const TakeOptions& options, const std::vector<Step>& steps, std::uint64_t wavLimit) {
  const auto files = std::make_shared<platform::FakeFileSystem>();
  EncoderWAV encoder(files, platform::MakeSystemAcm());
  TakeSplitter splitter(encoder);
  if (wavLimit > 0) encoder.SetFileSizeLimit(wavLimit);
  const WaveFormat capture = WaveFormat::MakePcm(kRate, 1, 16);
  encoder.SetPCMFormat(kRate, 1, "", "");
  splitter.Begin(options, kTake, capture);
  EXPECT_EQ(encoder.Encoder_EncoderInit(capture, splitter.PartFile()), TakeEncoder::ENC_OK);
  Outcome outcome;
  for (const Step& step : steps) {
    if (step.pause) {
      splitter.Paused();
      continue;
    }
    const std::vector<std::int16_t> block(static_cast<std::size_t>(step.frames), 1000);
    const auto written = splitter.Write(block, kWriteAll, outcome.frames == 0, nullptr);
    outcome.frames += written.frames;
    outcome.stop = written.stop;
    if (written.stop != TakeSplitter::Stop::None) break;
  }
  const bool open = encoder.IsOpen();
  if (open) encoder.Encoder_EncoderClose();
  splitter.Ended(open);
  outcome.fileCount = splitter.FileCount();
  for (int part = 0; part <= outcome.fileCount + 1; ++part)
    if (const std::string name = Name(part); files->HasFile(name))
      outcome.files[name] = static_cast<std::int64_t>(files->Contents(name).size() - kHeader) / 2;
  return outcome;
}

TakeOptions SplitEvery(double seconds) {
  TakeOptions options;
  options.splitSeconds = seconds;
  return options;
}

TakeOptions SplitAt(std::uint64_t bytes, std::uint64_t maxBytes = 0) {
  TakeOptions options;
  options.splitBytes = bytes;
  options.maxBytes = maxBytes;
  return options;
}

TEST(TakeSplitterTest, EachCaseMakesItsFilesWithTheirFrames) {
  using Stop = TakeSplitter::Stop;
  TakeOptions onPause;
  onPause.splitOnPause = true;
  TakeOptions timeAndSize = SplitEvery(0.125); // 1000 frames
  timeAndSize.maxBytes = 2 * kHeader + 2 * 1600;
  TakeOptions sizeOnly;
  sizeOnly.maxBytes = FileOf(1234);
  const struct {
    const char* name;
    TakeOptions options;
    std::vector<Step> steps;
    std::uint64_t wavLimit;
    Outcome expected;
  } cases[] = {
      {"no split: one file of the chosen name",
       {},
       {{1000}, {1000}, {1000}},
       0,
       {{{kTake, 3000}}, 1, Stop::None, 3000}},
      {"by time: a block is cut where its file is full, the rest begins the next",
       SplitEvery(0.25),
       {{1500}, {1500}, {1500}},
       0,
       {{{Name(1), 2000}, {Name(2), 2000}, {Name(3), 500}}, 3, Stop::None, 4500}},
      {"by time, on a block's end: no empty file after the last",
       SplitEvery(0.25),
       {{1000}, {1000}},
       0,
       {{{Name(1), 2000}}, 1, Stop::None, 2000}},
      {"by size: a block that does not fit begins the next file whole",
       SplitAt(FileOf(1000)),
       {{600}, {600}, {600}},
       0,
       {{{Name(1), 600}, {Name(2), 600}, {Name(3), 600}}, 3, Stop::None, 1800}},
      {"by size: a block no file can hold is refused",
       SplitAt(FileOf(1000)),
       {{600}, {1200}},
       0,
       {{{Name(1), 600}}, 1, Stop::Refused, 600}},
      {"past the size of a WAV file: the first keeps the name, the next are numbered from 2",
       {},
       {{600}, {600}, {600}},
       FileOf(1000),
       {{{kTake, 600}, {Name(2), 600}, {Name(3), 600}}, 3, Stop::None, 1800}},
      {"at every pause, and only where something was written",
       onPause,
       {Pause, {500}, Pause, Pause, {300}, {200}, Pause},
       0,
       {{{Name(1), 500}, {Name(2), 500}}, 2, Stop::None, 1000}},
      {"the take's size ends it, a file after the first never begun with a sliver",
       timeAndSize,
       {{400}, {400}, {400}, {400}, {400}, {400}},
       0,
       {{{Name(1), 1000}, {Name(2), 600}}, 2, Stop::TakeSize, 1600}},
      {"the take's size under its first block: the first file is filled to the frame",
       sizeOnly,
       {{2000}},
       0,
       {{{kTake, 1234}}, 1, Stop::TakeSize, 1234}},
      {"the take's size in one file is filled to the frame",
       sizeOnly,
       {{1000}, {1000}},
       0,
       {{{kTake, 1234}}, 1, Stop::TakeSize, 1234}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Take(c.options, c.steps, c.wavLimit), c.expected);
  }
}

} // namespace
} // namespace corbelle::testing
