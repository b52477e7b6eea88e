// The line list and the volume of the sound-server device against real servers: a private
// PulseAudio and a private PipeWire, each with a sine source and a null sink whose monitor a
// player feeds.
#include "RealRecorderPlatform.h"
#include "capture/WaveInRecorder.h"
#include "support/CommandOutput.h"
#include "support/CoreApplication.h"
#include "support/Eventually.h"
#include "support/Pcm.h"
#include "support/PrivatePipeWire.h"
#include "support/PrivatePulse.h"
#include "support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; passing it on gives the player the test's own
// environment.
extern char** environ;

namespace corbelle {
namespace {

using platform::Mixer;

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kServerDevice = 0; // the system's default, listed once
constexpr double kToneHz = 700;
constexpr char kMonitor[] = "corbelle_null.monitor";
constexpr char kDefaultSource[] = "corbelle_sine\n";

// Names come padded with NULs, which would defeat comparisons with plain text, so the name is cut
// at the first one; a name without any stays whole.
std::string Shown(const std::string& padded) { return padded.substr(0, padded.find('\0')); }

// A player of the test's own, ended by its process id.
class Player {
public:
  // The argument list holds pointers into the strings of args, so it is built only once args is
  // complete, and it ends with the null pointer that posix_spawn requires. A failed spawn leaves
  // pid_ at -1.
  Player(const std::string& file, const std::string& sink) {
    std::vector<std::string> args = {"/usr/bin/paplay", "--device=" + sink, file};
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  // The guard matters: kill with -1 would signal every process the user may signal. The wait reaps
  // the child, which would otherwise stay as a zombie.
  ~Player() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would signal and wait for the same process twice.
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  bool Running() const { return pid_ > 0; }

private:
  pid_t pid_ = -1;
};

enum class Server { PulseAudio, PipeWire };

// GoogleTest finds this by argument-dependent lookup and uses it for the test names' suffix, which
// may hold only letters, digits and underscores.
void PrintTo(Server server, std::ostream* out) {
  *out << (server == Server::PulseAudio ? "PulseAudio" : "PipeWire");
}

class ServerMixerTest : public ::testing::TestWithParam<Server> {
protected:
  void SetUp() override {
    test::EnsureCoreApplication();
    std::string error;
    if (GetParam() == Server::PipeWire) {
      if (!test::PrivatePipeWire::Available()) GTEST_SKIP() << "PipeWire is not installed";
      ASSERT_TRUE(pipewire_.emplace().Start(&error)) << error;
    } else {
      ASSERT_TRUE(pulse_.emplace().Start(&error)) << error;
    }
    ASSERT_GT(recorder_.DeviceCount(), kServerDevice);
    // The device is named after the server that answers, natively.
    EXPECT_EQ(recorder_.DeviceName(kServerDevice),
              GetParam() == Server::PipeWire ? "PipeWire" : "PulseAudio");
    ASSERT_TRUE(recorder_.SelectDevice(kServerDevice));
  }

  std::string Directory() const { return pulse_ ? pulse_->Directory() : pipewire_->Directory(); }

  // The line of the null sink's monitor, -1 when the list has none.
  std::int32_t MonitorLine() {
    for (std::int32_t i = 0; i < recorder_.MixerLineCount(); ++i)
      if (Shown(recorder_.MixerLineName(i)).starts_with("Monitor of")) return i;
    return -1;
  }

  // Left-channel samples of about the given time, from the running recording.
  std::vector<std::int16_t> Capture(double seconds) {
    std::vector<std::int16_t> left;
    const auto wanted = static_cast<std::size_t>(seconds * kRate);
    // The length is in bytes, so half of it is the sample count. Steps of two over the interleaved
    // stereo samples keep the left channel; the i + 1 bound admits whole frames only.
    recorder_.OnGotData([&](std::span<std::int16_t> samples, std::int32_t& length) {
      for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(length) / 2; i += 2)
        left.push_back(samples[i]);
    });
    EXPECT_TRUE(test::RunEventsUntil([&] { return left.size() >= wanted; }, 15000))
        << "only " << left.size() << " of " << wanted << " samples came";
    // The callback holds a reference to the local vector, so it has to go before the vector is
    // returned.
    recorder_.OnGotData(nullptr);
    return left;
  }

  // A sine rises through zero once per period, so crossings per second are its frequency: 700 in
  // 44100 samples give 700 Hz.
  static double Frequency(const std::vector<std::int16_t>& x) {
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
      if (x[i - 1] < 0 && x[i] >= 0) ++crossings;
    return x.empty() ? 0 : crossings * static_cast<double>(kRate) / static_cast<double>(x.size());
  }

  // Relative to the 16-bit full scale: a sine at full amplitude gives about 0.707.
  static double Rms(const std::vector<std::int16_t>& x) {
    double sum = 0;
    for (std::int16_t v : x)
      sum += static_cast<double>(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size())) / 32768.0;
  }

  std::optional<test::PrivatePulse> pulse_;
  std::optional<test::PrivatePipeWire> pipewire_;
  WaveInRecorder recorder_{test::RealRecorderPlatform()};
};

TEST_P(ServerMixerTest, LinesAreTheServersSourcesAndTheirVolumesMeetPactl) {
  ASSERT_GE(recorder_.MixerLineCount(), 2);
  const std::int32_t monitor = MonitorLine();
  ASSERT_GE(monitor, 0) << "no monitor among the lines";
  EXPECT_EQ(recorder_.MixerLineType(monitor), static_cast<std::int32_t>(Mixer::kSrcWaveOut));
  const std::int32_t sine = recorder_.SelectedMixerLine();
  EXPECT_NE(sine, monitor) << "the default source is the sine";
  EXPECT_NE(Shown(recorder_.MixerLineName(sine)), "");

  EXPECT_EQ(sine, 0) << "the default source is listed first";

  ASSERT_TRUE(recorder_.SelectMixerLine(monitor));
  EXPECT_EQ(recorder_.SelectedMixerLine(), monitor);
  EXPECT_EQ(test::CommandOutput("pactl get-default-source"), kDefaultSource)
      << "choosing a line leaves the desktop's default alone";

  recorder_.SetMixerLineVolume(32768);
  // What the mixer itself set reads back at once, not only once the server tells of it.
  EXPECT_NEAR(recorder_.MixerLineVolume(), 32768, 3);
  std::string volume;
  EXPECT_TRUE(test::Eventually([&] {
    volume = test::CommandOutput(std::string("pactl get-source-volume ") + kMonitor);
    return volume.find(" 50% ") != std::string::npos;
  })) << volume;

  test::CommandOutput(std::string("pactl set-source-volume ") + kMonitor + " 30%");
  std::int32_t read = 0;
  EXPECT_TRUE(test::Eventually([&] {
    read = recorder_.MixerLineVolume();
    return std::abs(read - 0.3 * 65535) <= 3;
  })) << read;
}

// A source boosted on the server (150 % on the left, 75 % on the right) reads beyond the full
// scale, choosing its line writes nothing, and a volume set moves both channels by one factor.
TEST_P(ServerMixerTest, ABoostReadsAsItIsAndSettingTheVolumeKeepsTheBalance) {
  const std::int32_t monitor = MonitorLine();
  ASSERT_GE(monitor, 0);
  const std::string get = std::string("pactl get-source-volume ") + kMonitor;
  test::CommandOutput(std::string("pactl set-source-volume ") + kMonitor + " 150% 75%");
  std::string shown;
  ASSERT_TRUE(test::Eventually([&] {
    shown = test::CommandOutput(get);
    return shown.find(" 150% ") != std::string::npos;
  })) << shown;
  ASSERT_TRUE(recorder_.SelectMixerLine(monitor));
  // The server tells its clients of a change a moment after pactl sees it.
  std::int32_t read = 0;
  EXPECT_TRUE(test::Eventually([&] {
    read = recorder_.MixerLineVolume();
    return std::abs(read - 1.5 * 65535) <= 3;
  })) << read;
  EXPECT_NE(test::CommandOutput(get).find(" 150% "), std::string::npos) << "nothing written";

  // The louder left channel reads about 98302, thus the factor is about one third: 150 % becomes
  // 50 % and 75 % becomes 25 %.
  recorder_.SetMixerLineVolume(32768);
  EXPECT_TRUE(test::Eventually([&] {
    shown = test::CommandOutput(get);
    return shown.find(" 50% ") != std::string::npos && shown.find(" 25% ") != std::string::npos;
  })) << shown;
}

TEST_P(ServerMixerTest, TheMonitorLineRecordsWhatPlaysAndItsVolumeSetsTheLevel) {
  const std::string tone = Directory() + "/tone.wav";
  ASSERT_EQ(std::system(("sox -q -n -r 48000 -c 2 -b 16 '" + tone + "' synth 30 sine " +
                         std::to_string(kToneHz) + " gain -6")
                            .c_str()),
            0);
  const std::int32_t monitor = MonitorLine();
  ASSERT_GE(monitor, 0);
  ASSERT_TRUE(recorder_.SelectMixerLine(monitor));
  recorder_.SetMixerLineVolume(65535);
  Player player(tone, "corbelle_null");
  ASSERT_TRUE(player.Running());

  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(kRate, 2)));
  Capture(1.0); // the player's start and the server's first silence
  const auto loud = Capture(1.0);
  recorder_.SetMixerLineVolume(32768);
  Capture(0.5);
  const auto quiet = Capture(1.0);
  recorder_.StopRecord();
  EXPECT_EQ(test::CommandOutput("pactl get-default-source"), kDefaultSource);

  EXPECT_NEAR(Frequency(loud), kToneHz, 0.03 * kToneHz) << "the tone played, not the sine";
  EXPECT_GT(Rms(loud), 0.2);
  // Half of the volume's range is about -18 dB on the server.
  EXPECT_LT(Rms(quiet), 0.3 * Rms(loud));
  EXPECT_GT(Rms(quiet), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerMixerTest,
                         ::testing::Values(Server::PulseAudio, Server::PipeWire),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace corbelle
