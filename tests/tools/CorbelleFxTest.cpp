// The offline effects tool, run as a user runs it: real files in, real files out, read back by
// libsndfile and compared with sox.
#include "support/Signals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program started and not yet waited for; its output goes to files named after its tag.
struct Child {
  pid_t pid = -1;
  fs::path out, err;
};

// Starts the program with the arguments; a file size limit in bytes makes every write beyond it
// fail, as on a full disk. Variables of env ("NAME=value") are added to its environment.
Child Spawn(const std::vector<std::string>& args, const fs::path& dir,
            std::optional<rlim_t> fileSizeLimit = std::nullopt,
            const std::vector<std::string>& env = {}, const std::string& tag = "") {
  Child child{-1, dir / (tag + "stdout.txt"), dir / (tag + "stderr.txt")};
  child.pid = fork();
  if (child.pid == 0) {
    if (!std::freopen(child.out.c_str(), "w", stdout) ||
        !std::freopen(child.err.c_str(), "w", stderr))
      _exit(127);
    for (const auto& variable : env)
      putenv(const_cast<char*>(variable.c_str()));
    if (fileSizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

Outcome Wait(const Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  Outcome o;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = Slurp(child.out);
  o.err = Slurp(child.err);
  fs::remove(child.out);
  fs::remove(child.err);
  return o;
}

Outcome Run(const std::vector<std::string>& args, const fs::path& dir,
            std::optional<rlim_t> fileSizeLimit = std::nullopt,
            const std::vector<std::string>& env = {}) {
  return Wait(Spawn(args, dir, fileSizeLimit, env));
}

Outcome Fx(const fs::path& dir, std::vector<std::string> args,
           std::optional<rlim_t> fileSizeLimit = std::nullopt,
           const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), CORBELLE_FX_PATH);
  return Run(args, dir, fileSizeLimit, env);
}

void WriteSound(const fs::path& p, int format, int rate, int channels, const Samples& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

void WriteWav(const fs::path& p, int rate, int channels, const Samples& samples) {
  WriteSound(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, samples);
}

struct Sound {
  int rate = 0, channels = 0, format = 0;
  Samples samples;
};

Sound ReadWav(const fs::path& p) {
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << p << ": " << sf_strerror(nullptr);
  if (f == nullptr) return {};
  Sound s{info.samplerate, info.channels, info.format,
          Samples(static_cast<std::size_t>(info.frames * info.channels))};
  sf_read_short(f, s.samples.data(), static_cast<sf_count_t>(s.samples.size()));
  sf_close(f);
  return s;
}

using corbelle::test::Noise;

// 'name' as the tool quotes it. Appended rather than written "'" + name, which GCC 12 at -O3
// takes for an overlapping copy (-Wrestrict).
std::string Quoted(const fs::path& name) {
  std::string quoted = "'";
  quoted += name.string();
  quoted += '\'';
  return quoted;
}

class CorbelleFx : public ::testing::Test {
protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  corbelle::test::TempDir temp_;
  fs::path dir_{temp_.Path()};
};

TEST_F(CorbelleFx, HelpListsEveryOption) {
  const Outcome o = Fx(dir_, {"--help"});
  EXPECT_EQ(o.status, 0);
  for (const char* option :
       {"--amplify DB", "--echo MS:FACTOR", "--phase-shift [DRY:WET:FEEDBACK:RATE:RANGE:FREQ]",
        "--eq G0,G1,G2,G3,G4,G5,G6", "--format NAME[:KBPS]", "--rate HZ", "--mono, --stereo",
        "--stats", "--help"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

TEST_F(CorbelleFx, BadCommandLinesAreUsageErrors) {
  const fs::path in = dir_ / "in.wav";
  WriteWav(in, 8000, 1, Samples(100, 0));
  const std::vector<std::vector<std::string>> cases = {
      {in},
      {in, dir_ / "out.wav", "--bogus"},
      {in, dir_ / "out.wav", "--amplify", "3.5"},
      {in, dir_ / "out.wav", "--echo", "100"},
      {in, dir_ / "out.wav", "--eq", "1,2,3"},
      {in, dir_ / "out.wav", "--phase-shift=1:1:0.5"},
      {in, dir_ / "out.wav", "--amplify"},
      {in, dir_ / "out.wav", "--format", "ogg"},
      {in, dir_ / "out.wav", "--format", "gsm:13"},
      {in, dir_ / "out.wav", "--format", "mp3:fast"},
      {in, dir_ / "out.wav", "--rate", "0"},
      {in, dir_ / "out.wav", "--rate"},
      // Each refused before the input is read: an echo that once reserved gigabytes, values no
      // effect takes, options that contradict each other.
      {in, dir_ / "out.wav", "--echo", "100000000:0.5"},
      {in, dir_ / "out.wav", "--echo", "-100:0.5"},
      {in, dir_ / "out.wav", "--echo", "100:0.95"},
      {in, dir_ / "out.wav", "--amplify", "nan"},
      {in, dir_ / "out.wav", "--eq", "0,0,inf,0,0,0,0"},
      {in, dir_ / "out.wav", "--mono", "--stereo"},
      {in, dir_ / "out.wav", "--format", "mp3:7"},
  };
  for (const auto& args : cases) {
    const Outcome o = Fx(dir_, args);
    EXPECT_EQ(o.status, 2) << args.back();
    EXPECT_EQ(o.err.rfind("corbelle-fx: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("Usage: corbelle-fx INPUT OUTPUT.wav"), std::string::npos) << o.err;
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"in.wav"});
}

TEST_F(CorbelleFx, InputThatCannotBeUsedIsRefusedAndNothingIsWritten) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"missing.wav", [](const fs::path&) {}, "No such file"},
      {"text.wav", [](const fs::path& p) { std::ofstream(p) << "not a sound at all\n"; },
       "cannot read"},
      {"nine.wav", [](const fs::path& p) { WriteWav(p, 8000, 9, Samples(90)); },
       "9 channels: corbelle-fx takes input of 1 to 8 channels"},
      {"fast.wav", [](const fs::path& p) { WriteWav(p, 192000, 1, Samples(90)); },
       "192000 Hz: corbelle-fx takes input at 1 to 96000 Hz"},
  };
  for (const auto& c : cases) {
    const fs::path in = dir_ / c.name;
    c.make(in);
    const auto before = Entries();
    const Outcome o = Fx(dir_, {in, dir_ / "out.wav", "--echo", "10:0.5"});
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_NE(o.err.find(in.string()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_EQ(Entries(), before) << c.name << ": output or leftovers written";
    fs::remove(in);
  }
}

TEST_F(CorbelleFx, OutputThatCannotBeWrittenLeavesNoPartialFile) {
  const fs::path in = dir_ / "in.wav";
  WriteWav(in, 44100, 2, Noise(441000, 1, 3000));
  fs::create_directory(dir_ / "adir.wav");
  const struct {
    fs::path out;
    std::optional<rlim_t> limit;
    const char* reason;
  } cases[] = {
      {dir_ / "missing" / "out.wav", std::nullopt, "No such file"},
      {dir_ / "adir.wav", std::nullopt, "Is a directory"},
      {dir_ / "full.wav", rlim_t{256 * 1024}, "File too large"},
  };
  for (const auto& c : cases) {
    const auto before = Entries();
    const Outcome o = Fx(dir_, {in, c.out, "--amplify", "3"}, c.limit);
    EXPECT_EQ(o.status, 1) << c.out;
    EXPECT_NE(o.err.find(Quoted(c.out)), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_EQ(Entries(), before) << c.out;
  }

  // A failed run leaves an earlier file of that name as it was.
  std::ofstream(dir_ / "full.wav") << "earlier";
  EXPECT_EQ(Fx(dir_, {in, dir_ / "full.wav"}, rlim_t{256 * 1024}).status, 1);
  EXPECT_EQ(Slurp(dir_ / "full.wav"), "earlier");
}

// An input of no frame makes no file of any type, an Opus or MP3 stream of none being no file
// a player decodes: the output stays as it was and the tool says so.
TEST_F(CorbelleFx, AnInputOfNoFrameWritesNothingAndLeavesTheOutputAsItWas) {
  WriteWav(dir_ / "empty.wav", 44100, 2, {});
  std::ofstream(dir_ / "old.flac") << "earlier";
  for (const char* out : {"out.wav", "out.flac", "out.ogg", "out.opus", "out.mp3", "old.flac"}) {
    SCOPED_TRACE(out);
    const auto before = Entries();
    const Outcome o = Fx(dir_, {dir_ / "empty.wav", dir_ / out});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("nothing to write to " + Quoted(dir_ / out) + ": " +
                         Quoted(dir_ / "empty.wav") + " holds no frame"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_EQ(Slurp(dir_ / "old.flac"), "earlier");
}

// A file whose sound ends inside a frame (a take cut short, a copy broken off) gives its whole
// frames, and the tool says how many bytes it left out.
TEST_F(CorbelleFx, AnInputCutInsideItsLastFrameGivesItsWholeFrames) {
  const Samples noise = Noise(2 * 1000, 2, 8000);
  const struct {
    int format;
    int frameBytes;
    int cut; // bytes taken off the file's end
  } cases[] = {
      {SF_FORMAT_PCM_16, 4, 1}, // a lone byte of the last sample
      {SF_FORMAT_PCM_16, 4, 3},
      {SF_FORMAT_PCM_U8, 2, 1},
      {SF_FORMAT_PCM_24, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameBytes * 100 + c.cut);
    const fs::path in = dir_ / "in.wav";
    WriteSound(in, SF_FORMAT_WAV | c.format, 8000, 2, noise);
    fs::resize_file(in, fs::file_size(in) - static_cast<std::uintmax_t>(c.cut));
    const Outcome o = Fx(dir_, {in, dir_ / "out.wav"});
    ASSERT_EQ(o.status, 0) << o.err;
    const int left = c.frameBytes - c.cut;
    EXPECT_NE(o.err.find("ends inside its last frame; " + std::to_string(left) +
                         (left == 1 ? " byte" : " bytes") + " left out"),
              std::string::npos)
        << o.err;
    const Sound out = ReadWav(dir_ / "out.wav");
    EXPECT_EQ(out.samples.size(), noise.size() - 2);
    EXPECT_EQ(out.samples, ReadWav(in).samples);
  }
}

// The output is written to the file a symbolic link leads to, the link kept; a file with a
// second name is refused, since a new file in its place would part the names.
TEST_F(CorbelleFx, WritesThroughASymbolicLinkAndRefusesToPartHardLinks) {
  const Samples noise = Noise(2 * 500, 2, 8000);
  WriteWav(dir_ / "in.wav", 8000, 2, noise);
  fs::create_directory(dir_ / "takes");
  WriteWav(dir_ / "takes" / "real.wav", 8000, 1, Samples(10, 1));
  fs::create_symlink("takes/real.wav", dir_ / "link.wav");
  Outcome o = Fx(dir_, {dir_ / "in.wav", dir_ / "link.wav"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.wav"));
  EXPECT_EQ(ReadWav(dir_ / "takes" / "real.wav").samples, noise);
  EXPECT_EQ(fs::directory_iterator(dir_ / "takes")->path().filename(), "real.wav");

  fs::create_hard_link(dir_ / "takes" / "real.wav", dir_ / "second.wav");
  o = Fx(dir_, {dir_ / "in.wav", dir_ / "second.wav", "--amplify", "6"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(Quoted(dir_ / "second.wav") + ": the file has 2 names (hard links)"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(fs::hard_link_count(dir_ / "second.wav"), 2u);
  EXPECT_EQ(ReadWav(dir_ / "second.wav").samples, noise);
}

// A device, a link to it and a pipe are written in place as WAV, the device staying a device
// (an output to time the effects with --stats); a socket, and a plain name without an extension
// of a type, are refused with the reason and left as they were.
TEST_F(CorbelleFx, DevicesAndPipesAreWrittenInPlaceAndOtherKindsRefused) {
  const Samples noise = Noise(2 * 5000, 2, 8000);
  WriteWav(dir_ / "in.wav", 8000, 2, noise);
  // As root a device of its own, a null device, so that the machine's is never at stake.
  const fs::path device = geteuid() == 0 ? dir_ / "null" : fs::path("/dev/null");
  if (geteuid() == 0) {
    ASSERT_EQ(0, mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3))) << std::strerror(errno);
  }
  fs::create_symlink(device, dir_ / "to-null");
  for (const fs::path& out : {device, dir_ / "to-null"}) {
    SCOPED_TRACE(out);
    const Outcome o = Fx(dir_, {dir_ / "in.wav", out, "--stats"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("samples processed: 10000"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_character_file(device));
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "to-null"));

  // A pipe's reader gets a WAV stream whose sizes say "unknown", then every sample.
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
  std::string stream;
  std::thread reader([&] { stream = Slurp(pipe); });
  const Outcome piped = Fx(dir_, {dir_ / "in.wav", pipe});
  // A program that never opened the pipe would leave the reader waiting: an end of its own.
  ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  ASSERT_EQ(stream.size(), 46 + noise.size() * 2);
  EXPECT_EQ(stream.substr(0, 4), "RIFF");
  EXPECT_EQ(stream.substr(4, 4), std::string(4, '\xFF'));
  EXPECT_EQ(stream.substr(38, 8), "data" + std::string(4, '\xFF'));
  EXPECT_EQ(std::memcmp(stream.data() + 46, noise.data(), noise.size() * 2), 0);
  EXPECT_TRUE(fs::is_fifo(pipe));

  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir_ / "socket.wav";
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(0, ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address));
  const struct {
    fs::path out;
    const char* reason;
  } refused[] = {
      {socketPath, "a socket, which takes no sound file"},
      {dir_ / "out", "the extension names no file type this tool writes"},
  };
  for (const auto& c : refused) {
    const auto before = Entries();
    const Outcome o = Fx(dir_, {dir_ / "in.wav", c.out});
    EXPECT_EQ(o.status, 1) << c.out;
    EXPECT_NE(o.err.find(Quoted(c.out) + ": " + c.reason), std::string::npos) << o.err;
    EXPECT_EQ(Entries(), before) << c.out;
  }
  EXPECT_TRUE(fs::is_socket(socketPath));
  ::close(socket);
}

// corbelle-fx writing out.wav from a pipe: it holds its output while it waits for the rest of
// its input, which the test feeds when it wishes.
class PipedFx {
public:
  PipedFx(const fs::path& dir, const std::string& sound) : dir_(dir), sound_(sound) {
    const fs::path pipe = dir / "pipe";
    if (mkfifo(pipe.c_str(), 0600) != 0) ADD_FAILURE() << "no pipe: " << std::strerror(errno);
    child_ = Spawn({CORBELLE_FX_PATH, pipe, Out()}, dir, std::nullopt, {}, "piped-");
    feed_.open(pipe, std::ios::binary); // opens once the program reads
    feed_.write(sound.data(), kHead).flush();
  }

  fs::path Out() const { return dir_ / "out.wav"; }

  // Whether the program writes its output: it holds the file, then writes the header's room
  // into a temporary file beside it.
  bool WaitUntilWriting() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind(".out.wav.", 0) == 0 && e.file_size() > 0)
          return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Outcome Finish() {
    feed_.write(sound_.data() + kHead, static_cast<std::streamsize>(sound_.size() - kHead));
    feed_.close();
    return Wait(child_);
  }
  Outcome Interrupt(int signal) {
    kill(child_.pid, signal);
    const Outcome o = Wait(child_);
    feed_.close();
    fs::remove(dir_ / "pipe");
    return o;
  }

private:
  static constexpr std::size_t kHead = 4096;
  fs::path dir_;
  std::string sound_;
  Child child_;
  std::ofstream feed_;
};

// Two programs on one output: the second is refused with the file's name and leaves it alone,
// and the first one's output is whole.
TEST_F(CorbelleFx, ASecondProgramOnAnOutputBeingWrittenIsRefusedAndTheFirstFinishesWhole) {
  const Samples noise = Noise(2 * 8000, 2, 8000);
  WriteWav(dir_ / "source.wav", 8000, 2, noise);
  WriteWav(dir_ / "other.wav", 8000, 1, Samples(100, 0));
  PipedFx first(dir_, Slurp(dir_ / "source.wav"));
  ASSERT_TRUE(first.WaitUntilWriting()) << "the first program never began its output";

  const Outcome second = Fx(dir_, {dir_ / "other.wav", first.Out()});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(Quoted(first.Out()) +
                            ": another Corbelle program is recording into this file"),
            std::string::npos)
      << second.err;

  const Outcome done = first.Finish();
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ReadWav(first.Out()).samples, noise);
}

// Interrupted while it writes a new file, the tool leaves neither the file nor its temporary
// one behind.
TEST_F(CorbelleFx, AnInterruptedRunLeavesNoFileBehind) {
  WriteWav(dir_ / "source.wav", 8000, 2, Noise(2 * 8000, 2, 8000));
  for (const int signal : {SIGINT, SIGTERM}) {
    PipedFx fx(dir_, Slurp(dir_ / "source.wav"));
    ASSERT_TRUE(fx.WaitUntilWriting()) << "the program never began its output";
    EXPECT_EQ(fx.Interrupt(signal).status, -1);
    EXPECT_EQ(Entries(), std::vector<std::string>{"source.wav"}) << strsignal(signal);
  }
}

TEST_F(CorbelleFx, WithoutEffectsEverySampleArrivesUnchanged) {
  // Not a whole number of 5120-sample blocks, stereo, an unusual rate.
  const Samples noise = Noise(2 * 12345, 2, 32767);
  WriteWav(dir_ / "in.wav", 22050, 2, noise);
  const Outcome o = Fx(dir_, {dir_ / "in.wav", dir_ / "out.wav", "--stats"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("samples processed: 24690"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("real-time factor: "), std::string::npos) << o.err;
  const Sound out = ReadWav(dir_ / "out.wav");
  EXPECT_EQ(out.rate, 22050);
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(out.samples, noise);
}

// 16-bit samples from every file libsndfile reads; a 24-bit or float input keeps its depth in the
// output (the wide path is FxFileTypesTest's).
TEST_F(CorbelleFx, TakesEverySoundFileLibsndfileReads) {
  // A 1 kHz tone at half scale, which every format below holds well.
  Samples tone(2 * 8000);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 1000.0 * (i / 2) / 16000));
  const struct {
    const char* name;
    int format;
    int tolerance; // the format's own rounding of a 16-bit sample
    int output;    // the output's sample format
  } cases[] = {
      {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 256, SF_FORMAT_PCM_16},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0, SF_FORMAT_PCM_24},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, SF_FORMAT_FLOAT},
      {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, SF_FORMAT_PCM_16},
      {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0, SF_FORMAT_PCM_16},
      {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2000, SF_FORMAT_PCM_16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSound(dir_ / c.name, c.format, 16000, 2, tone);
    const Outcome o = Fx(dir_, {dir_ / c.name, dir_ / "out.wav"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Sound out = ReadWav(dir_ / "out.wav");
    EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.output);
    EXPECT_EQ(out.rate, 16000);
    ASSERT_EQ(out.samples.size(), tone.size());
    int worst = 0;
    for (std::size_t i = 0; i < tone.size(); ++i)
      worst = std::max(worst, std::abs(out.samples[i] - tone[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(CorbelleFx, WritesTheChosenFormatRateAndChannels) {
  WriteWav(dir_ / "in.wav", 44100, 2, Noise(2 * 44100, 3, 8000));
  const struct {
    std::vector<std::string> options;
    const char* probe; // codec, rate, channels as ffprobe reads them
  } cases[] = {
      {{"--format", "pcm8", "--rate", "22050", "--mono"}, "pcm_u8,22050,1"},
      {{"--format=ima-adpcm"}, "adpcm_ima_wav,44100,2"},
      {{"--format", "gsm"}, "gsm_ms,8000,1"},
      {{"--format", "mp3:192"}, "mp3,44100,2"},
      {{"--format", "float", "--stereo"}, "pcm_f32le,44100,2"},
      {{"--format", "pcm24"}, "pcm_s24le,44100,2"},
      {{"--format", "pcm32"}, "pcm_s32le,44100,2"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {dir_ / "in.wav", dir_ / "out.wav"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = Fx(dir_, args);
    ASSERT_EQ(o.status, 0) << c.probe << ": " << o.err;
    const Outcome probe =
        ::Run({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
               "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", dir_ / "out.wav"},
              dir_);
    EXPECT_EQ(std::string(c.probe) + "\n", probe.out);
  }

  // A format that keeps the input's rate refuses another, and nothing is written.
  fs::remove(dir_ / "out.wav");
  for (const auto& options :
       std::vector<std::vector<std::string>>{{"--format", "ima-adpcm", "--rate", "8000"},
                                             {"--format", "pcm24", "--mono"},
                                             {"--format", "mp3:144"},
                                             {"--format", "gsm", "--stereo"}}) {
    std::vector<std::string> args = {dir_ / "in.wav", dir_ / "out.wav"};
    args.insert(args.end(), options.begin(), options.end());
    const Outcome o = Fx(dir_, args);
    EXPECT_EQ(o.status, 1) << options[1];
    EXPECT_NE(o.err.find("no conversion from 44100 Hz"), std::string::npos) << o.err;
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"in.wav"});
}

// The codec library brings some hundred libraries whose loading costs every start; output the
// plain copy writes must not load it. The dynamic loader's own log names every library loaded.
TEST_F(CorbelleFx, LoadsTheCodecLibraryOnlyWhenTheOutputNeedsIt) {
  WriteWav(dir_ / "in.wav", 44100, 2, Noise(2 * 4410, 3, 8000));
  const struct {
    std::vector<std::string> options;
    bool loads;
  } cases[] = {
      {{}, false},
      {{"--format", "pcm16", "--echo", "10:0.5"}, false},
      {{"--format", "mp3:128"}, true},
      {{"--rate", "22050"}, true}, // resampled by the codec library
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {dir_ / "in.wav", dir_ / "out.wav"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = Fx(dir_, args, std::nullopt, {"LD_DEBUG=libs"});
    const std::string name = c.options.empty() ? "no options" : c.options[0] + " " + c.options[1];
    ASSERT_EQ(o.status, 0) << name << ": " << o.err;
    ASSERT_NE(o.err.find("calling init: "), std::string::npos) << "no loader log: " << o.err;
    for (const char* library : {"libavcodec.so", "libswresample.so", "libavutil.so"})
      EXPECT_EQ(o.err.find(library) != std::string::npos, c.loads) << name << ": " << library;
  }
}

TEST_F(CorbelleFx, EchoRepeatsAnImpulseEveryDelay) {
  Samples click(8000, 0);
  click[0] = 10000;
  WriteWav(dir_ / "click.wav", 8000, 1, click);
  // Writing over the input is safe: the result replaces it only when complete.
  const Outcome o = Fx(dir_, {dir_ / "click.wav", dir_ / "click.wav", "--echo", "100:0.5"});
  ASSERT_EQ(o.status, 0) << o.err;
  Samples expected(8000, 0);
  for (std::size_t k = 0, v = 10000; k < 10; ++k, v /= 2)
    expected[800 * k] = static_cast<std::int16_t>(v);
  expected[800 * 5] = 312; // 312.5 rounds to even
  expected[800 * 6] = 156;
  expected[800 * 7] = 78;
  expected[800 * 8] = 39;
  expected[800 * 9] = 20; // 19.5 rounds to even
  EXPECT_EQ(ReadWav(dir_ / "click.wav").samples, expected);
}

// The equalizer's peaking band against sox's own peaking equalizer on the same mono noise. Both
// design the same filter; sox computes in double and rounds twice (to 32 bits, then to 16), we keep
// float coefficients and state. Before rounding the two differ by a few hundredths of a unit, so
// after it a sample differs by at most 1, and only where a value sits near a half: a small RMS.
TEST_F(CorbelleFx, PeakingBandMatchesSoxEqualizer) {
  // Quiet enough that the +12 dB band never reaches full scale.
  WriteWav(dir_ / "noise.wav", 44100, 1, Noise(88200, 3, 4000));
  const Outcome o = Fx(dir_, {dir_ / "noise.wav", dir_ / "ours.wav", "--eq", "0,0,0,12,0,0,0"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string sox = "sox -D '" + (dir_ / "noise.wav").string() + "' '" +
                          (dir_ / "sox.wav").string() + "' equalizer 1084.435 1.303394o 12";
  ASSERT_EQ(std::system(sox.c_str()), 0) << sox;

  const Samples in = ReadWav(dir_ / "noise.wav").samples;
  const Samples ours = ReadWav(dir_ / "ours.wav").samples;
  const Samples theirs = ReadWav(dir_ / "sox.wav").samples;
  ASSERT_EQ(ours.size(), in.size());
  ASSERT_EQ(theirs.size(), in.size());
  int worst = 0;
  double squares = 0, changed = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int d = ours[i] - theirs[i];
    worst = std::max(worst, std::abs(d));
    squares += d * d;
    changed += (ours[i] - in[i]) * (ours[i] - in[i]);
  }
  const double rms = std::sqrt(squares / static_cast<double>(in.size()));
  EXPECT_LE(worst, 1);
  EXPECT_LE(rms, 0.1);
  EXPECT_GT(std::sqrt(changed / static_cast<double>(in.size())), 500) << "the band did nothing";
  std::cout << "[ sox      ] max difference " << worst << ", RMS " << rms << '\n';
}

// Stereo with different channels, white noise on the left and pink on the right, against sox,
// which runs every effect on each channel on its own: band 3 at +12 dB (1084.435 Hz, 1.303394
// octaves at 44100 Hz) against sox's peaking equalizer, the error at most -60 dB of the signal in
// each channel, and the amplifier against sox's gain within 1 LSB.
TEST_F(CorbelleFx, StereoChannelsMatchSoxEachOnItsOwn) {
  // Commands built in a stream: GCC 12 at -O3 warns falsely on chains of string additions.
  const auto sox = [](const auto&... parts) {
    std::ostringstream command;
    command << "sox -D";
    ((command << ' ' << parts), ...);
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();
  };
  const fs::path white = dir_ / "white.wav", pink = dir_ / "pink.wav", in = dir_ / "in.wav";
  sox("-R -n -r 44100 -b 16", white, "synth 2 whitenoise vol 0.06");
  sox("-R -n -r 44100 -b 16", pink, "synth 2 pinknoise vol 0.06");
  sox("-M", white, pink, in);

  const struct {
    const char* name;
    std::vector<std::string> ours;
    std::string theirs;
  } cases[] = {
      {"band 3 at +12 dB", {"--eq", "0,0,0,12,0,0,0"}, "equalizer 1084.435 1.303394o 12"},
      {"amplifier at 3 dB", {"--amplify", "3"}, "gain 3"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {in.string(), (dir_ / "ours.wav").string()};
    args.insert(args.end(), c.ours.begin(), c.ours.end());
    const Outcome o = Fx(dir_, args);
    ASSERT_EQ(o.status, 0) << o.err;
    sox(in, dir_ / "sox.wav", c.theirs);
    const Sound input = ReadWav(in);
    const Sound ours = ReadWav(dir_ / "ours.wav");
    const Sound theirs = ReadWav(dir_ / "sox.wav");
    ASSERT_EQ(input.channels, 2);
    ASSERT_EQ(ours.samples.size(), input.samples.size());
    ASSERT_EQ(theirs.samples.size(), input.samples.size());
    for (std::size_t channel = 0; channel < 2; ++channel) {
      int worst = 0;
      double error = 0, signal = 0, changed = 0;
      for (std::size_t i = channel; i < input.samples.size(); i += 2) {
        const double d = ours.samples[i] - theirs.samples[i];
        worst = std::max(worst, std::abs(ours.samples[i] - theirs.samples[i]));
        error += d * d;
        signal += static_cast<double>(theirs.samples[i]) * theirs.samples[i];
        changed += std::abs(ours.samples[i] - input.samples[i]);
      }
      const double db = 10 * std::log10(error / signal);
      EXPECT_LE(db, -60) << c.name << ", channel " << channel;
      EXPECT_LE(worst, 1) << c.name << ", channel " << channel;
      EXPECT_GT(changed, 0) << c.name << ", channel " << channel << ": nothing changed";
      std::cout << "[ sox      ] " << c.name << ", channel " << channel << ": error " << db
                << " dB, max difference " << worst << std::endl;
    }
  }
}

} // namespace
