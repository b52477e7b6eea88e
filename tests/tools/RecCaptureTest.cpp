// corbelle-rec as a user runs it over ssh or from cron: the real program with no display,
// recording a tone from a private sound server; its files read back by libsndfile.
#include "support/CommandOutput.h"
#include "support/Eventually.h"
#include "support/PrivatePulse.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace corbelle::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kHeader = 46;
constexpr std::uintmax_t kSecond = 44100 * 4; // bytes of 16-bit stereo at 44100 Hz

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Take {
  sf_count_t frames = -1;
  int rate = 0, channels = 0;
  int peak = 0;
};

// Interleaved 16-bit samples of a WAV or FLAC file, with its channels.
std::vector<short> ReadSamples(const std::string& path, int& channels, int* rate = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  channels = info.channels;
  if (rate != nullptr) *rate = info.samplerate;
  return samples;
}

Take ReadTake(const std::string& path) {
  Take take;
  const auto samples = ReadSamples(path, take.channels, &take.rate);
  if (take.channels == 0) return take;
  take.frames = static_cast<sf_count_t>(samples.size()) / take.channels;
  for (const short s : samples)
    take.peak = std::max(take.peak, std::abs(static_cast<int>(s)));
  return take;
}

// The program in the test's environment (the private server's address) without a display, its
// output kept in files beside the take.
class Rec : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(pulse_.Start(&error)) << error;
  }

  pid_t Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), CORBELLE_REC_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    const auto replaced = [this](std::string_view entry) {
      for (const std::string& own : env_)
        if (entry.substr(0, entry.find('=') + 1) == own.substr(0, own.find('=') + 1)) return true;
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry = *e;
      if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
          !entry.starts_with("QT_QPA_PLATFORM=") && !replaced(entry))
        env.push_back(*e);
    }
    for (std::string& own : env_)
      env.push_back(own.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(failed, 0) << argv[0];
    return failed == 0 ? pid : -1;
  }

  // The exit status; -1 when the program did not end within the time (it is killed then).
  static int Wait(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Run(std::vector<std::string> args) { return Wait(Spawn(std::move(args))); }
  // Run under a file size limit, as on a disk that fills at that many bytes.
  int RunLimited(std::vector<std::string> args, rlim_t bytes) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const rlimit limit{bytes, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    const pid_t pid = Spawn(std::move(args));
    setrlimit(RLIMIT_FSIZE, &saved);
    return Wait(pid);
  }
  // Whether the take's data reach that many bytes while the test waits.
  bool Grows(std::uintmax_t dataBytes) const {
    return Eventually(
        [&] {
          std::error_code ec;
          const auto size = fs::file_size(take_, ec);
          return !ec && size >= kHeader + dataBytes;
        },
        std::chrono::seconds(30));
  }
  // Each sample of a sine is 2 cos(w) times the one before less the one before that, to within
  // rounding: so it is around the seams of the joined parts of a take of the tone.
  void ExpectNoSeam(const std::vector<short>& joined, const std::vector<std::size_t>& seams) const {
    const double twice = 2 * std::cos(2 * M_PI * pulse_.SineFrequency() / 44100.0);
    for (const std::size_t seam : seams) {
      for (std::size_t frame = seam - 2; frame < seam + 2; ++frame) {
        for (std::size_t c = 0; c < 2; ++c) {
          const double next = joined[(frame + 1) * 2 + c];
          const double predicted = twice * joined[frame * 2 + c] - joined[(frame - 1) * 2 + c];
          EXPECT_NEAR(next, predicted, 40) << "frame " << frame << " of the joined take";
        }
      }
    }
  }
  std::string Out() const { return Contents(out_); }
  std::string Err() const { return Contents(err_); }
  // The names in the take's folder that begin with prefix, hidden ones included.
  std::vector<std::string> Entries(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
      if (const auto name = entry.path().filename().string(); name.rfind(prefix, 0) == 0)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The status of "corbelle-rec - TAIL" run by the shell, TAIL its options and the pipe into
  // the program that reads it; its standard error is Err().
  int Piped(const std::string& tail) const {
    const std::string script = dir_.File("piped.sh");
    std::ofstream(script) << "'" << CORBELLE_REC_PATH << "' - " << tail.substr(0, tail.find('|'))
                          << "2>'" << err_ << "' " << tail.substr(tail.find('|'))
                          << "\nexit ${PIPESTATUS[0]}\n";
    const int status = std::system(("bash '" + script + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Variables ("NAME=value") given to the program in place of the test's own.
  std::vector<std::string> env_;

  PrivatePulse pulse_;
  TempDir dir_;
  std::string take_ = dir_.File("take.wav");
  std::string out_ = dir_.File("stdout.txt");
  std::string err_ = dir_.File("stderr.txt");
};

TEST_F(Rec, ADurationRecordsExactlyItsFramesOfTheTone) {
  ASSERT_EQ(Run({take_, "--duration", "3"}), 0) << Err();
  const Take take = ReadTake(take_);
  EXPECT_EQ(take.frames, 132300);
  EXPECT_EQ(take.rate, 44100);
  EXPECT_EQ(take.channels, 2);
  EXPECT_GT(take.peak, 8000) << "the tone did not reach the file";
  // Not on a terminal: nothing but errors, and there were none.
  EXPECT_EQ(Out() + Err(), "");
}

// The sound server delivers the tone in bursts of about two seconds, so a file that has grown
// past two seconds may get one burst more before the stop takes effect.
TEST_F(Rec, SigintStopsWithACompleteFileAndAQuietSecondSigint) {
  const pid_t rec = Spawn({take_});
  ASSERT_GT(rec, 0);
  ASSERT_TRUE(Grows(2 * kSecond)) << "the file did not grow to two seconds; " << Err();
  // The event loop alone: Qt's GUI library, and so a platform plugin, never loaded.
  const std::string maps = Contents("/proc/" + std::to_string(rec) + "/maps");
  EXPECT_NE(maps.find("libQt6Core"), std::string::npos);
  EXPECT_EQ(maps.find("libQt6Gui"), std::string::npos);
  EXPECT_EQ(maps.find("/platforms/"), std::string::npos);
  kill(rec, SIGINT);
  kill(rec, SIGINT);
  ASSERT_EQ(Wait(rec), 0) << Err();
  const Take take = ReadTake(take_);
  EXPECT_GE(take.frames, 2 * 44100);
  EXPECT_LE(take.frames, 44100 * 9 / 2);
  EXPECT_EQ(static_cast<std::uintmax_t>(take.frames) * 4 + kHeader, fs::file_size(take_));
}

// One recorder per file: the second is refused before it empties the file, and the first take
// goes on to a complete file.
TEST_F(Rec, ASecondRecorderOnTheSameFileIsRefusedAndTheFirstTakeStaysWhole) {
  const pid_t first = Spawn({take_});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(Grows(kSecond)) << "the first take did not reach one second; " << Err();
  const std::string firstErr = err_;
  err_ = dir_.File("second.txt");
  EXPECT_EQ(Run({take_, "--duration", "1"}), 1);
  EXPECT_NE(Err().find("another Corbelle program is recording into this file"), std::string::npos)
      << Err();
  EXPECT_NE(Err().find(take_), std::string::npos) << Err();
  EXPECT_GE(fs::file_size(take_), kHeader + kSecond) << "the second recorder emptied the file";
  kill(first, SIGINT);
  err_ = firstErr;
  ASSERT_EQ(Wait(first), 0) << Err();
  const Take take = ReadTake(take_);
  EXPECT_GE(take.frames, 44100);
  EXPECT_EQ(static_cast<std::uintmax_t>(take.frames) * 4 + kHeader, fs::file_size(take_));
}

// The output's extension chooses the file type and --format the codec's setting, which reaches
// the file, MP3's at the nearest bit rate the rate allows: ffprobe reads the bit rates back (of
// Opus, its packets'), and FLAC level 0 writes blocks of 1152 frames where the default level
// writes 4096 (the smallest block size in STREAMINFO, bytes 8 and 9).
TEST_F(Rec, TheExtensionChoosesTheTypeAndFormatTheSettingTheFileIsWrittenWith) {
  struct Case {
    std::vector<std::string> args;
    const char* stream; // codec, rate, channels, a line each
    int bitRate;        // what ffprobe reads: the stream's, for Opus the file's; 0 none
  };
  const Case cases[] = {
      {{"take.flac", "--format", "flac:0"}, "flac\n44100\n2\n", 0},
      {{"take.ogg", "--format", "vorbis:2"}, "vorbis\n44100\n2\n", 96000},
      {{"take.opus", "--format", "opus:48", "--rate", "22050"}, "opus\n48000\n2\n", 48000},
      {{"take.mp3", "--format", "mp3:64", "--mono", "--rate", "22050"}, "mp3\n22050\n1\n", 64000},
      // MP3 at a rate that takes only lower bit rates than the default: the nearest, as in the
      // window, in an MP3 file and in a WAV file.
      {{"take-8k.mp3", "--rate", "8000", "--mono"}, "mp3\n8000\n1\n", 64000},
      {{"take-8k.wav", "--format", "mp3", "--rate", "8000"}, "mp3\n8000\n2\n", 64000},
  };
  for (const Case& c : cases) {
    const std::string file = dir_.File(c.args[0]);
    SCOPED_TRACE(file);
    std::vector<std::string> args = c.args;
    args[0] = file;
    args.insert(args.end(), {"--duration", "2"});
    ASSERT_EQ(Run(args), 0) << Err();
    const auto probe = [&file](const char* entries) {
      return CommandOutput(std::string("ffprobe -v error -show_entries ") + entries +
                           " -of default=nw=1:nk=1 '" + file + "'");
    };
    EXPECT_EQ(probe("stream=codec_name,sample_rate,channels"), c.stream);
    if (c.bitRate > 0) {
      const bool opus = c.args[0].ends_with(".opus");
      // Opus's stream says no bit rate: its packets' bytes over its length, without the room for
      // markers in its header.
      double got = 0;
      if (opus) {
        std::istringstream sizes(probe("packet=size"));
        for (double size = 0; sizes >> size;)
          got += size * 8;
        got /= std::atof(probe("format=duration").c_str());
      } else {
        got = std::atof(probe("stream=bit_rate").c_str());
      }
      EXPECT_NEAR(got, c.bitRate, opus ? c.bitRate * 0.15 : 0);
    }
  }
  const std::string flac = Contents(dir_.File("take.flac"));
  ASSERT_GT(flac.size(), 10u);
  EXPECT_EQ((static_cast<unsigned char>(flac[8]) << 8) | static_cast<unsigned char>(flac[9]), 1152);
}

TEST_F(Rec, TheDeviceIsChosenByIndexOrByAPartOfItsName) {
  for (const char* device : {"0", "pulse", "PulseAudio"}) {
    SCOPED_TRACE(device);
    ASSERT_EQ(Run({take_, "--device", device, "--duration", "0.5", "--mono"}), 0) << Err();
    const Take take = ReadTake(take_);
    EXPECT_EQ(take.frames, 22050);
    EXPECT_EQ(take.channels, 1);
  }
}

// The null device, asked for by name: a take with no sound system at all, paced by the clock,
// whose every sample is the ramp from its first on.
TEST_F(Rec, TheNullDeviceRecordsItsSignalFromItsFirstSample) {
  test::ScopedEnv environment;
  environment.Set("CORBELLE_CAPTURE", "null");
  environment.Set("CORBELLE_NULL_SIGNAL", "ramp");
  ASSERT_EQ(Run({"--list-devices"}), 0) << Err();
  EXPECT_EQ(Out(), "0  Null device (ramp)\n   (2 channels: Channel 1, Channel 2)\n");
  ASSERT_EQ(Run({take_, "--duration", "1", "--rate", "8000", "--mono"}), 0) << Err();
  int channels = 0;
  const auto samples = ReadSamples(take_, channels);
  ASSERT_EQ(samples.size(), 8000u);
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(samples[i], static_cast<short>(i * 3 + 1)) << "sample " << i;
}

TEST_F(Rec, TheListShowsTheDevicesAndTheirLinesWithTheMonitor) {
  ASSERT_EQ(Run({"--list-devices"}), 0) << Err();
  const std::string list = Out();
  // The sound server's device is the system's default, listed once and first.
  EXPECT_EQ(list.rfind("0  PulseAudio\n", 0), 0u) << list;
  EXPECT_EQ(list.find("Default device"), std::string::npos) << list;
  EXPECT_NE(list.find("     Monitor of Null Output\n"), std::string::npos) << list;
}

TEST_F(Rec, RefusalsHaveTheirStatusAndMessageAndLeaveNoFile) {
  const std::string noFolder = dir_.File("missing/take.wav");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
    std::string file;
  };
  const Case cases[] = {
      {{take_, "--rate", "0"}, 2, "bad value '0' for --rate", take_},
      {{take_, "--duration", "-1"}, 2, "bad value '-1' for --duration", take_},
      {{take_, "--device", "Nothing"}, 1, "no device named 'Nothing'", take_},
      {{noFolder}, 1, noFolder + ": No such file or directory", noFolder},
      {{dir_.File("take.flac"), "--format", "mp3:128"},
       2,
       "--format mp3 does not fit a .flac file, which takes --format flac:LEVEL",
       dir_.File("take.flac")},
      {{take_, "--format", "opus:64"},
       2,
       "--format opus does not fit a .wav file; it is for .opus files",
       take_},
      {{dir_.File("take.mp3"), "--format", "mp3:128", "--rate", "8000"},
       2,
       "--format mp3:128 is no bit rate MP3 has at 8000 Hz, where it has 8, 16, 24, 32, 40, 48, "
       "56, 64 kbit/s",
       dir_.File("take.mp3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
    if (c.status == 2) {
      EXPECT_NE(Err().find("Usage: corbelle-rec OUTPUT"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(c.file));
  }
}

// An existing file, and an earlier take's part (replaced as --force lets it), stay byte for byte
// until the take's first block: when no sound server answers, and when the take is stopped while
// it waits for its start time (exit status 1, "nothing was recorded"), for WAV and FLAC, with no
// file left beside them; the first block of a take replaces the file.
TEST_F(Rec, AnExistingFileStaysByteForByteUntilTheFirstBlock) {
  const std::string old(5000, 'o');
  const std::string flac = dir_.File("take.flac");
  const std::string part = dir_.File("take-0001.flac");
  for (const std::string& file : {take_, flac, part}) {
    std::ofstream(file, std::ios::binary) << old;
  }
  // Two hours from now, as the program's clock shows the time of day.
  const std::time_t later = std::time(nullptr) + 2 * 3600;
  std::tm local{};
  localtime_r(&later, &local);
  char startAt[8];
  std::strftime(startAt, sizeof startAt, "%H:%M", &local);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {{take_, "--duration", "1"}, {"PULSE_SERVER=unix:" + dir_.File("no-server")}},
      {{take_, "--start-at", startAt}, {}},
      {{flac, "--start-at", startAt}, {}},
      {{flac, "--start-at", startAt, "--split-every", "1", "--force"}, {}},
      // A take of no frame of a codec makes no file, none of a stream no player decodes.
      {{dir_.File("take.opus"), "--start-at", startAt}, {}},
      {{dir_.File("take.mp3"), "--start-at", startAt}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.env.empty() ? "" : ", no server"));
    env_ = c.env;
    const pid_t rec = Spawn(c.args);
    ASSERT_GT(rec, 0);
    if (c.env.empty()) {
      // Started: the take's hidden file has appeared beside the old one, or the old one changed.
      ASSERT_TRUE(Eventually(
          [&] {
            return Entries(".take").size() == 1 || Contents(take_) != old ||
                   Contents(flac) != old || Contents(part) != old;
          },
          std::chrono::seconds(30)))
          << Err();
      kill(rec, SIGINT);
    }
    EXPECT_EQ(Wait(rec), 1) << Err();
    EXPECT_NE(Err().find(c.env.empty() ? "nothing was recorded" : "Could not start recording"),
              std::string::npos)
        << Err();
    for (const std::string& file : {take_, flac, part}) {
      EXPECT_EQ(Contents(file), old) << file;
    }
    EXPECT_EQ(Entries(".take"), std::vector<std::string>{});
    EXPECT_EQ(Entries("take"),
              (std::vector<std::string>{"take-0001.flac", "take.flac", "take.wav"}));
  }
  env_.clear();
  ASSERT_EQ(Run({take_, "--duration", "0.5"}), 0) << Err();
  EXPECT_EQ(ReadTake(take_).frames, 22050);
  EXPECT_EQ(Entries(".take"), std::vector<std::string>{});
}

// Whether the program has its handler for SIGINT in place (SigCgt in its status).
bool CatchesSigint(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
  return false;
}

// A pipe no program reads holds the take, and a stop ends the wait: before any program opens it
// (nothing recorded), and while the one that opened it takes nothing (cut short). A reader that
// goes away ends the take with the system's reason.
TEST_F(Rec, AStopEndsTheWaitsOfAPipeAndAGoneReaderEndsTheTake) {
  const std::string pipe = dir_.File("pipe");
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
  pid_t rec = Spawn({pipe});
  // Each program is stopped and waited for, whatever the test found.
  EXPECT_TRUE(Eventually([&] { return CatchesSigint(rec); }, std::chrono::seconds(30)));
  kill(rec, SIGINT);
  EXPECT_EQ(Wait(rec), 1) << Err();
  EXPECT_NE(Err().find(pipe + ": no program opened the pipe to read before the stop"),
            std::string::npos)
      << Err();

  // A reader that never reads: the pipe fills, then the stop ends the wait.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  rec = Spawn({pipe});
  EXPECT_TRUE(Eventually(
      [&] {
        int queued = 0;
        return ioctl(reader, FIONREAD, &queued) == 0 && queued >= 32768;
      },
      std::chrono::seconds(30)))
      << "the pipe never filled; " << Err();
  kill(rec, SIGINT);
  EXPECT_EQ(Wait(rec), 3) << Err();
  EXPECT_NE(Err().find(pipe + ": Operation canceled"), std::string::npos) << Err();
  close(reader);

  EXPECT_EQ(Piped("| head -c 100000 >/dev/null"), 3);
  EXPECT_NE(Err().find("to 'standard output': Write error"), std::string::npos) << Err();
  EXPECT_NE(Err().find("-: Broken pipe"), std::string::npos) << Err();
}

// Every file type streams into a FIFO another program reads, whole: it decodes there with no
// error to its length, each type its own (a WAV stream of unknown size, an MP3 stream with no info
// frame, a FLAC stream whose STREAMINFO says no length).
TEST_F(Rec, EveryTypeStreamsIntoAPipe) {
  for (const char* name : {"pipe.wav", "pipe.flac", "pipe.ogg", "pipe.opus", "pipe.mp3"}) {
    SCOPED_TRACE(name);
    const std::string pipe = dir_.File(name);
    const std::string got = dir_.File(std::string("got-") + name);
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::thread reader([&] { std::ofstream(got, std::ios::binary) << Contents(pipe); });
    EXPECT_EQ(Run({pipe, "--duration", "1"}), 0) << Err();
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); // a program that never opened it
    reader.join();
    // Decoded to 8 kHz mono 16-bit: 16000 bytes a second.
    const std::string decoded = CommandOutput(
        "ffmpeg -v error -i '" + got + "' -ac 1 -ar 8000 -f s16le - 2>'" + got + ".err' | wc -c");
    EXPECT_NEAR(std::atof(decoded.c_str()) / 16000, 1.0, 0.1);
    EXPECT_EQ(Contents(got + ".err"), "");
  }
}

// "-" is standard output: a WAV stream of unknown size that sox reads from the pipe, or the
// stream of a codec its --format names; nothing else goes there. A split is refused.
TEST_F(Rec, StandardOutputTakesTheStreamThatAPipeReads) {
  const std::string wav = dir_.File("piped.wav");
  ASSERT_EQ(Piped("--duration 1 | sox -t wav - '" + wav + "' 2>/dev/null"), 0) << Err();
  EXPECT_EQ(ReadTake(wav).frames, 44100);
  EXPECT_EQ(Err(), "");

  ASSERT_EQ(Run({"-", "--duration", "1", "--format", "flac:5"}), 0) << Err();
  EXPECT_EQ(Contents(out_).substr(0, 4), "fLaC");
  EXPECT_EQ(Err(), "");
  ASSERT_EQ(Run({"-", "--duration", "1"}), 0) << Err();
  const std::string stream = Contents(out_);
  ASSERT_EQ(stream.size(), kHeader + kSecond);
  EXPECT_EQ(stream.substr(4, 4), std::string(4, '\xFF')) << "a stream of unknown size";
  EXPECT_EQ(stream.substr(42, 4), std::string(4, '\xFF'));

  EXPECT_EQ(Run({"-", "--split-every", "1"}), 2);
  EXPECT_NE(Err().find("standard output (-) is one stream: it cannot be split into files"),
            std::string::npos)
      << Err();
}

// A write error of any type says the file and the system's reason on the line after the
// warning, and nothing of the codec library's own reaches the terminal.
TEST_F(Rec, EveryTypeGivesTheFileAndTheReasonOfAWriteError) {
  const std::vector<std::string> cases[] = {
      {"take.wav"}, {"take.wav", "--format", "mp3:128"}, {"take.flac"}, {"take.ogg"}, {"take.opus"},
      {"take.mp3"},
  };
  for (std::vector<std::string> args : cases) {
    const std::string file = dir_.File(args[0]);
    SCOPED_TRACE(args.size() > 1 ? file + " " + args[2] : file);
    args[0] = file;
    args.insert(args.end(), {"--duration", "60"});
    EXPECT_EQ(RunLimited(args, 20 * 1024), 3) << Err();
    EXPECT_NE(Err().find("Write error (no disk space left?)!\n" + file + ": File too large\n"),
              std::string::npos)
        << Err();
    EXPECT_EQ(Err().find("frames left in the queue"), std::string::npos) << Err();
  }
}

// A take's size is never passed, by its first block either: a WAV file takes the part of it
// that fits, full to the frame, a codec's file whose first block would pass it is not made
// ("nothing was recorded"), and every file that is made ends at or under the size.
TEST_F(Rec, ATakesSizeIsNeverPassedByItsFirstBlockOrAfter) {
  for (const char* name : {"take.wav", "take.flac", "take.ogg", "take.opus", "take.mp3"}) {
    for (const auto& [size, bytes] : {std::pair{"1K", 1024u}, std::pair{"30K", 30u * 1024}}) {
      const std::string file = dir_.File(name);
      SCOPED_TRACE(file + " " + size);
      fs::remove(file);
      const int status = Run({file, "--max-size", size, "--duration", "20"});
      if (status == 1) {
        EXPECT_NE(Err().find("nothing was recorded"), std::string::npos) << Err();
        EXPECT_FALSE(fs::exists(file));
        EXPECT_STRNE(size, "30K") << "a file of 30 KB holds a first block of every type";
        continue;
      }
      ASSERT_EQ(status, 0) << Err();
      EXPECT_LE(fs::file_size(file), bytes);
      // A limit of many blocks is not taken for a few: the steady sine ends well past half of it.
      if (bytes > 1024) {
        EXPECT_GT(fs::file_size(file), bytes / 2) << "the take stopped far under";
      }
      // A WAV take is full to the frame.
      if (std::string(name) == "take.wav") {
        EXPECT_GT(fs::file_size(file), bytes - 4) << "the take stopped before its size";
      }
    }
  }
}

// What a reader finds in a FLAC file: the length its STREAMINFO says, the frames it decodes and
// the errors ffmpeg meets on the way.
struct FlacFile {
  sf_count_t said = -1, decoded = 0;
  std::string errors;
};

FlacFile ReadFlac(const std::string& path) {
  FlacFile flac;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return flac;
  flac.said = info.frames;
  std::vector<short> buffer(4096 * 2);
  for (sf_count_t got; (got = sf_readf_short(file, buffer.data(), 4096)) > 0;)
    flac.decoded += got;
  sf_close(file);
  flac.errors = CommandOutput("ffmpeg -v error -i '" + path + "' -f null - 2>&1");
  return flac;
}

// A FLAC take cut short by a full disk ends in whole frames, which its STREAMINFO counts, and a
// take killed says in STREAMINFO the length it had a second or so before.
TEST_F(Rec, AFlacTakeSaysItsLengthAfterAFullDiskAndAfterAKill) {
  const std::string flac = dir_.File("take.flac");
  EXPECT_EQ(RunLimited({flac, "--duration", "60"}, 100 * 1024), 3) << Err();
  FlacFile file = ReadFlac(flac);
  EXPECT_EQ(file.errors, "");
  EXPECT_GT(file.said, 44100);
  EXPECT_EQ(file.said, file.decoded);
  EXPECT_LE(fs::file_size(flac), 100u * 1024);

  const std::string killed = dir_.File("killed.flac");
  const pid_t rec = Spawn({killed});
  const bool grew = Eventually(
      [&] {
        std::error_code ec;
        return fs::file_size(killed, ec) >= 3 * 20000 && !ec;
      },
      std::chrono::seconds(30));
  kill(rec, SIGKILL);
  Wait(rec);
  ASSERT_TRUE(grew) << Err();
  file = ReadFlac(killed);
  EXPECT_EQ(file.errors, "");
  EXPECT_GE(file.said, 44100) << "STREAMINFO does not say the length of the take";
  EXPECT_LE(file.said, file.decoded);
}

// Three parts of 2 s of the tone, joined, are a sine with no step where they meet.
TEST_F(Rec, SplitEveryTwoSecondsGivesThreeWholePartsThatJoinWithoutASeam) {
  ASSERT_EQ(Run({take_, "--duration", "6", "--split-every", "2"}), 0) << Err();
  EXPECT_FALSE(fs::exists(take_));
  EXPECT_FALSE(fs::exists(dir_.File("take-0004.wav")));
  std::vector<short> joined;
  std::vector<std::size_t> seams;
  for (const char* part : {"take-0001.wav", "take-0002.wav", "take-0003.wav"}) {
    SCOPED_TRACE(part);
    const Take take = ReadTake(dir_.File(part));
    EXPECT_EQ(take.frames, 88200);
    EXPECT_GT(take.peak, 8000) << "the tone did not reach the file";
    int channels = 0;
    const auto samples = ReadSamples(dir_.File(part), channels);
    ASSERT_EQ(channels, 2);
    joined.insert(joined.end(), samples.begin(), samples.end());
    seams.push_back(joined.size() / 2);
  }
  seams.pop_back();
  ExpectNoSeam(joined, seams);
}

// A five-part take, then a two-part take of the same name: refused without --force, which
// leaves the five; with it, only the new take's two parts are there.
TEST_F(Rec, ASplitTakeReplacesAnEarlierTakesPartsOnlyWithForce) {
  ASSERT_EQ(Run({take_, "--duration", "1", "--split-every", "0.2"}), 0) << Err();
  const std::vector<std::string> five = {"take-0001.wav", "take-0002.wav", "take-0003.wav",
                                         "take-0004.wav", "take-0005.wav"};
  ASSERT_EQ(Entries("take"), five);
  const std::string fifth = Contents(dir_.File("take-0005.wav"));
  EXPECT_EQ(Run({take_, "--duration", "1", "--split-every", "0.5"}), 1) << Err();
  EXPECT_NE(Err().find(dir_.File("take-0001.wav") + " to take-0005.wav, the 5 parts of an "
                                                    "earlier take would be listed with this "
                                                    "take's; --force replaces them"),
            std::string::npos)
      << Err();
  EXPECT_EQ(Entries("take"), five);
  EXPECT_EQ(Contents(dir_.File("take-0005.wav")), fifth);
  ASSERT_EQ(Run({take_, "--duration", "1", "--split-every", "0.5", "--force"}), 0) << Err();
  EXPECT_EQ(Entries("take"), (std::vector<std::string>{"take-0001.wav", "take-0002.wav"}));
  EXPECT_EQ(ReadTake(dir_.File("take-0002.wav")).frames, 22050);
}

// Split every 20 KB, a FLAC take of 6 s of the tone is streams of at most that size and, but for
// the first and the last, no more than a tenth under it, that decode to exactly its frames and
// join without a step.
TEST_F(Rec, SplitBySizeKeepsEachFlacPartJustUnderItAndJoinsWithoutASeam) {
  ASSERT_EQ(Run({dir_.File("take.flac"), "--duration", "6", "--split-every", "20KB"}), 0) << Err();
  std::vector<short> joined;
  std::vector<std::uintmax_t> sizes;
  std::vector<std::size_t> seams;
  for (int part = 1;; ++part) {
    char name[32];
    std::snprintf(name, sizeof name, "take-%04d.flac", part);
    const std::string path = dir_.File(name);
    if (!fs::exists(path)) break;
    SCOPED_TRACE(path);
    EXPECT_LE(fs::file_size(path), 20u * 1024);
    sizes.push_back(fs::file_size(path));
    int channels = 0;
    const auto samples = ReadSamples(path, channels);
    ASSERT_EQ(channels, 2);
    joined.insert(joined.end(), samples.begin(), samples.end());
    seams.push_back(joined.size() / 2);
  }
  ASSERT_GE(seams.size(), 3u) << "fewer than three parts";
  for (std::size_t part = 1; part + 1 < sizes.size(); ++part)
    EXPECT_GE(sizes[part], 20u * 1024 * 9 / 10) << "part " << part + 1 << " ended too early";
  EXPECT_EQ(joined.size(), 6u * 44100 * 2);
  seams.pop_back();
  ExpectNoSeam(joined, seams);
}

// The stretches of sound in interleaved samples: runs of samples above about -30 dBFS, joined
// across the zero crossings of the tone, as first and last frame.
std::vector<std::pair<std::size_t, std::size_t>> Bursts(const std::vector<short>& samples,
                                                        int channels) {
  std::vector<std::pair<std::size_t, std::size_t>> bursts;
  const std::size_t bridge = 4410; // 0.1 s
  for (std::size_t frame = 0; frame * channels < samples.size(); ++frame) {
    if (std::abs(samples[frame * channels]) < 1000) continue;
    if (!bursts.empty() && frame - bursts.back().second <= bridge)
      bursts.back().second = frame;
    else
      bursts.emplace_back(frame, frame);
  }
  return bursts;
}

// The input is the null sink's monitor, and the test plays into the sink: 1 s of silence, a 1 s
// burst, 4 s of silence, a second burst and 2 s of silence. The take holds both bursts whole,
// each after its pre-roll, and of the 4 s between only the hold and the pre-roll.
TEST_F(Rec, SoundActivatedKeepsBothBurstsWholeWithTheirPreRollAndLeavesOutTheSilence) {
  const std::string played = dir_.File("bursts.wav");
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(played.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(9 * 44100, 0);
    for (std::size_t start : {std::size_t{1}, std::size_t{6}})
      for (std::size_t i = 0; i < 44100; ++i)
        samples[start * 44100 + i] =
            static_cast<short>(16000 * std::sin(2 * M_PI * 440 * i / 44100.0));
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
  }
  ASSERT_EQ(std::system("pactl set-default-source corbelle_null.monitor"), 0);
  const pid_t rec = Spawn({take_, "--sound-activated", "-30:1", "--pre-roll", "0.5"});
  ASSERT_TRUE(Eventually([&] { return fs::exists(take_); }, std::chrono::seconds(30))) << Err();
  // The monitor feeds only the streams connected to it: on a busy machine the capture may
  // connect well after the file is made, and would miss the first burst.
  ASSERT_TRUE(Eventually(
      [] {
        const std::string streams = CommandOutput("pactl list short source-outputs");
        return !streams.empty() && std::isdigit(static_cast<unsigned char>(streams[0])) != 0;
      },
      std::chrono::seconds(30)))
      << "corbelle-rec's capture never reached the sound server: " << Err();
  ASSERT_EQ(std::system(("paplay --device=corbelle_null " + played).c_str()), 0);
  kill(rec, SIGINT);
  ASSERT_EQ(Wait(rec), 0) << Err();

  int channels = 0;
  const auto samples = ReadSamples(take_, channels);
  ASSERT_EQ(channels, 2);
  const auto bursts = Bursts(samples, channels);
  ASSERT_EQ(bursts.size(), 2u) << samples.size() / 2 << " frames";
  for (const auto& [first, last] : bursts) {
    SCOPED_TRACE(first);
    EXPECT_NEAR(static_cast<double>(last - first) / 44100, 1.0, 0.01) << "not whole";
  }
  EXPECT_GE(bursts[0].first, 0.4 * 44100) << "too little pre-roll before the first burst";
  // Between the bursts: the 1 s hold, then at least 0.4 s of pre-roll; the rest is left out.
  const double gap = static_cast<double>(bursts[1].first - bursts[0].second) / 44100;
  EXPECT_GE(gap, 1.4);
  EXPECT_LE(gap, 1.8);
}

} // namespace
} // namespace corbelle::test
