// Markers and dropouts of takes recorded through the engine into real files: read back from the
// WAV file's cue and label chunks by a reader of this test's own, from the label file beside
// the take, and by sox, which must read the take whole past the chunks after its data.
#include "RealFilesEngine.h"
#include "capture/RecorderFakes.h"
#include "encoder/SoundFileEncoder.h"
#include "engine/PartName.h"
#include "engine/RecordingEngine.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/CommandOutput.h"
#include "support/Pcm.h"
#include "support/Signals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace corbelle {
namespace {

using test::CommandOutput;

constexpr std::int64_t kBlockFrames = 2560; // the fake capture's buffer, 5120 samples of stereo

struct CuePoint {
  std::uint32_t offset = 0;
  std::string label;
  bool operator==(const CuePoint&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CuePoint& point) {
  return out << "{" << point.offset << ", \"" << point.label << "\"}";
}

std::uint32_t Le32(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

// The cue points of a WAV file with their labels, by the RIFF layout alone: the chunks are walked
// from the first after "WAVE" within the RIFF size, each padded to an even length.
std::vector<CuePoint> ReadCues(const std::string& path, std::uint32_t* dataBytes = nullptr) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<CuePoint> points;
  std::map<std::uint32_t, std::string> labels;
  if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return points;
  const std::size_t end = std::min<std::size_t>(bytes.size(), 8 + Le32(bytes, 4));
  std::vector<std::uint32_t> ids;
  for (std::size_t at = 12; at + 8 <= end;) {
    const std::string id(bytes.data() + at, 4);
    const std::uint32_t size = Le32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (id == "data" && dataBytes) *dataBytes = size;
    if (id == "cue ")
      for (std::uint32_t i = 0; i < Le32(bytes, body); ++i) {
        const std::size_t point = body + 4 + 24 * i;
        ids.push_back(Le32(bytes, point));
        points.push_back({Le32(bytes, point + 20), ""});
      }
    if (id == "LIST" && std::string(bytes.data() + body, 4) == "adtl")
      for (std::size_t sub = body + 4; sub + 8 <= body + size;) {
        const std::uint32_t subSize = Le32(bytes, sub + 4);
        if (std::string(bytes.data() + sub, 4) == "labl")
          labels[Le32(bytes, sub + 8)] = std::string(bytes.data() + sub + 12);
        sub += 8 + subSize + (subSize & 1);
      }
    at = body + size + (size & 1);
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i].label = labels[ids[i]];
  return points;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class EngineMarkers : public ::testing::Test {
protected:
  EngineMarkers() : engine_(test::MakeRealFilesEngine(fakes_)) {
    engine_->Recording().UseFiles(std::make_shared<platform::PosixFileSystem>());
  }

  RecordingController& Recording() { return engine_->Recording(); }

  void Start(const std::string& path, const TakeOptions& options = {}, std::int32_t rate = 44100) {
    engine_->Output().FollowCapture(rate, 2);
    TakeChoice choice;
    choice.file = path;
    choice.device = 0;
    choice.rate = rate;
    choice.options = options;
    Recording().Start(choice);
    ASSERT_TRUE(Recording().IsRecording()) << path;
  }

  // Blocks of noise at 44.1 kHz stereo, as many as asked.
  void Deliver(int blocks) {
    for (int i = 0; i < blocks; ++i) {
      fakes_.waveIn->Fill(1, test::SamplesAt(fakes_.waveIn->OpenedFormat(),
                                             test::Noise(2 * kBlockFrames, ++seed_, 12000)));
      fakes_.windows->Pump();
    }
  }

  // 52 blocks with a marker after blocks 10 and 40, and 2205 frames (0.05 s) lost after block 25.
  void RecordWithMarkers(const std::string& path, const TakeOptions& options = {},
                         std::int32_t rate = 44100) {
    Start(path, options, rate);
    Deliver(10);
    EXPECT_TRUE(Recording().AddMarker());
    Deliver(15);
    fakes_.waveIn->SetFramesLost(2205);
    Deliver(15);
    EXPECT_TRUE(Recording().AddMarker("chorus\tstarts"));
    Deliver(12);
    Recording().Stop();
  }

  test::RecorderFakes fakes_;
  std::unique_ptr<RecordingEngine> engine_;
  test::TempDir dir_;
  unsigned seed_ = 0;
};

TEST_F(EngineMarkers, AWavTakeCarriesItsMarkersAndDropoutsInCueChunksAndTheLabelFile) {
  const std::string path = dir_.Path() + "/take.wav";
  RecordWithMarkers(path);
  std::uint32_t dataBytes = 0;
  const std::vector<CuePoint> expected{{10 * kBlockFrames, "Marker 1"},
                                       {25 * kBlockFrames, "Dropout 0.05 s"},
                                       {40 * kBlockFrames, "chorus starts"}};
  EXPECT_EQ(ReadCues(path, &dataBytes), expected);
  EXPECT_EQ(dataBytes, 52 * kBlockFrames * 4);
  // The chunks after the data change nothing of the audio an independent reader finds.
  EXPECT_EQ(CommandOutput("soxi -s '" + path + "'"), std::to_string(52 * kBlockFrames) + "\n");
  EXPECT_EQ(ReadText(dir_.Path() + "/take.txt"), "0.580499\t0.580499\tMarker 1\n"
                                                 "1.451247\t1.451247\tDropout 0.05 s\n"
                                                 "2.321995\t2.321995\tchorus starts\n");
  EXPECT_EQ(Recording().Markers().MarkerCount(), 2);
  EXPECT_EQ(Recording().Markers().DropoutCount(), 1);
  EXPECT_EQ(Recording().Markers().FramesLost(), 2205u);
}

// ffprobe's chapters, one line each: its start in seconds and its title.
std::string Chapters(const std::string& path) {
  return CommandOutput("ffprobe -v error -show_entries chapter=start_time:chapter_tags=title "
                       "-of csv=p=0 '" +
                       path + "'");
}

TEST_F(EngineMarkers, EachCompressedTypeCarriesItsMarkersAsChaptersThatFfprobeReads) {
  for (const char* type : {"flac", "ogg", "opus", "mp3"}) {
    SCOPED_TRACE(type);
    const std::string path = dir_.Path() + "/take." + type;
    RecordWithMarkers(path);
    EXPECT_EQ(Chapters(path),
              "0.580000,Marker 1\n1.451000,Dropout 0.05 s\n2.321000,chorus starts\n");
    // The room the markers took is no sound: the take decodes for as long as it was.
    const double seconds = std::stod(
        CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
    // Read as sound, the room would add half a second at these bit rates; a codec adds a frame.
    EXPECT_NEAR(seconds, 52.0 * kBlockFrames / 44100, 0.06);
    std::string tags = CommandOutput("ffprobe -v error -show_entries "
                                     "format_tags:stream_tags -of flat '" +
                                     path + "'");
    std::transform(tags.begin(), tags.end(), tags.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(tags.find("    "), std::string::npos) << "the room shows as a tag: " << tags;
    EXPECT_NE(tags.find("tags.title=\"take\""), std::string::npos) << tags;
  }
  // The room reserved at the start is padding now, as metaflac reads the blocks.
  const std::string blocks = CommandOutput("metaflac --list '" + dir_.Path() + "/take.flac'");
  EXPECT_NE(blocks.find("type: 1 (PADDING)"), std::string::npos) << blocks;
  EXPECT_EQ(blocks.find("COMMENT="), std::string::npos) << blocks;
  EXPECT_NE(blocks.find("CHAPTER003NAME=chorus starts"), std::string::npos) << blocks;
}

// At a CD's rate the markers are also the tracks of a cue sheet, each at the start of the CD frame
// of 588 samples it falls in (the first track from the start, the first marker its index 1), the
// lead-out at the stream's end, while ffprobe's chapters stay the comments' (the test above); the
// sheet is a CD's when that end is a whole CD frame too. At another rate there is none.
TEST_F(EngineMarkers, AFlacTakeAtACdsRateHasItsMarkersAsCueSheetTracks) {
  const std::string path = dir_.Path() + "/take.flac";
  RecordWithMarkers(path);
  // 10, 25 and 40 blocks of 2560 frames are in CD frames 43, 108 and 174; 52 blocks end within
  // one, so the offsets are samples.
  EXPECT_EQ(CommandOutput("metaflac --export-cuesheet-to=- '" + path + "'"),
            "FILE \"" + path +
                "\" FLAC\n"
                "  TRACK 01 AUDIO\n    INDEX 00 0\n    INDEX 01 25284\n"
                "  TRACK 02 AUDIO\n    INDEX 01 63504\n"
                "  TRACK 03 AUDIO\n    INDEX 01 102312\n"
                "REM FLAC__lead-in 0\nREM FLAC__lead-out 170 133120\n");
  EXPECT_EQ(std::system(("flac -s -t '" + path + "'").c_str()), 0) << "the file no longer decodes";

  // 147 blocks are 640 CD frames: a CD's sheet, in minutes, seconds and CD frames (43 is 00:00:43).
  const std::string cd = dir_.Path() + "/cd.flac";
  Start(cd);
  Deliver(10);
  EXPECT_TRUE(Recording().AddMarker());
  Deliver(137);
  Recording().Stop();
  const std::string sheet = CommandOutput("metaflac --export-cuesheet-to=- '" + cd + "'");
  EXPECT_EQ(sheet, "FILE \"" + cd +
                       "\" FLAC\n"
                       "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:43\n"
                       "REM FLAC__lead-in 88200\nREM FLAC__lead-out 170 376320\n");
  // metaflac takes the sheet back in, checking it against the stream and the CD's rules.
  std::ofstream(dir_.Path() + "/cd.cue") << sheet;
  const std::string log = dir_.Path() + "/import.log";
  EXPECT_EQ(std::system(("metaflac --remove --block-type=CUESHEET '" + cd +
                         "' && metaflac --import-cuesheet-from='" + dir_.Path() + "/cd.cue' '" +
                         cd + "' >'" + log + "' 2>&1")
                            .c_str()),
            0)
      << ReadText(log);
  EXPECT_EQ(ReadText(log), "") << "metaflac warned of the sheet";

  const std::string other = dir_.Path() + "/other.flac";
  RecordWithMarkers(other, {}, 48000);
  EXPECT_EQ(CommandOutput("metaflac --list --block-type=CUESHEET '" + other + "'"), "");
  EXPECT_NE(CommandOutput("metaflac --list '" + other + "'").find("CHAPTER003NAME=chorus starts"),
            std::string::npos)
      << "the chapters are there without a cue sheet";
}

// Read while the take runs, as a kill would leave them.
TEST_F(EngineMarkers, TheLabelFileHasEachMarkerAsSoonAsItComesAndAWavFileAfterTheNextBlock) {
  const std::string path = dir_.Path() + "/take.wav";
  Start(path);
  Deliver(3);
  Recording().AddMarker();
  EXPECT_EQ(ReadText(dir_.Path() + "/take.txt"), "0.174150\t0.174150\tMarker 1\n");
  for (int block = 4; block <= 6; ++block) {
    Deliver(1);
    std::uint32_t dataBytes = 0;
    EXPECT_EQ(ReadCues(path, &dataBytes), (std::vector<CuePoint>{{3 * kBlockFrames, "Marker 1"}}))
        << "after block " << block;
    EXPECT_EQ(dataBytes, block * kBlockFrames * 4);
  }
  Recording().Stop();
  EXPECT_FALSE(Recording().AddMarker()) << "no take runs";
}

TEST_F(EngineMarkers, ASplitTakeHasEachMarkerInItsPartAtItsPlaceThereAndOneLabelFile) {
  const std::string path = dir_.Path() + "/take.wav";
  TakeOptions options;
  options.splitSeconds = 1; // 44100 frames: parts of 17.2 blocks
  RecordWithMarkers(path, options);
  EXPECT_EQ(ReadCues(PartName(path, 1)), (std::vector<CuePoint>{{10 * kBlockFrames, "Marker 1"}}));
  EXPECT_EQ(ReadCues(PartName(path, 2)),
            (std::vector<CuePoint>{{25 * kBlockFrames - 44100, "Dropout 0.05 s"}}));
  EXPECT_EQ(ReadCues(PartName(path, 3)),
            (std::vector<CuePoint>{{40 * kBlockFrames - 2 * 44100, "chorus starts"}}));
  const std::string labels = ReadText(dir_.Path() + "/take.txt");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), '\n'), 3) << labels;
}

TEST_F(EngineMarkers, ATakeWithoutMarkersHasNeitherChunksNorLabelFile) {
  const std::string path = dir_.Path() + "/take.wav";
  Start(path);
  Deliver(5);
  Recording().Stop();
  EXPECT_TRUE(ReadCues(path).empty());
  EXPECT_FALSE(std::ifstream(dir_.Path() + "/take.txt").good());
}

} // namespace
} // namespace corbelle
