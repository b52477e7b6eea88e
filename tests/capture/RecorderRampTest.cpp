// Capture from an ALSA device that plays a known ramp file as its input: what the owner gets,
// block after block, is the file from its first sample on, with nothing lost, doubled or
// out of order.
#include "RealRecorderPlatform.h"
#include "capture/WaveInRecorder.h"
#include "support/CoreApplication.h"
#include "support/Pcm.h"
#include "support/RunEventsUntil.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace corbelle {
namespace {

constexpr std::size_t kRampSamples = 1 << 20;

// Wraps around the 16-bit range: sample 10922 is 32767 and sample 10923 is -32766. The sequence
// repeats only after 65536 samples, so a lost or doubled block of 5120 shifts the later values and
// shows. It starts at 1, which tells the file's first sample from silence.
std::int16_t RampAt(std::size_t i) { return static_cast<std::int16_t>(i * 3 + 1); }

class RecorderRampTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::EnsureCoreApplication();
    folder_ = std::make_unique<test::TempDir>();
    dir_ = folder_->Path();
    std::vector<std::int16_t> ramp(kRampSamples);
    for (std::size_t i = 0; i < ramp.size(); ++i)
      ramp[i] = RampAt(i);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before ALSA reads it.
    std::ofstream(dir_ / "ramp.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(ramp.data()),
               static_cast<std::streamsize>(ramp.size() * sizeof(std::int16_t)));
    // The default device becomes the ramp; no sound server is reached.
    std::ofstream(dir_ / ".asoundrc")
        << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
        << "  file \"/dev/null\"\n  infile \"" << (dir_ / "ramp.raw").string()
        << "\"\n  format \"raw\"\n}\n";
    environment_ = std::make_unique<test::ScopedEnv>();
    environment_->Set("HOME", dir_);
    environment_->Set("PULSE_SERVER", dir_ / "no-server");
    // ALSA looks for .asoundrc in HOME. The library caches its configuration for the whole
    // process, so the cache is dropped for the next open to read the new file.
    snd_config_update_free_global();
  }

  static void TearDownTestSuite() {
    // The environment goes before the folder it points into, and the cached configuration last, so
    // that later suites do not get the ramp as their default device.
    environment_.reset();
    folder_.reset();
    snd_config_update_free_global();
  }

  static std::unique_ptr<test::TempDir> folder_;
  static std::unique_ptr<test::ScopedEnv> environment_;
  static std::filesystem::path dir_;
};

std::unique_ptr<test::TempDir> RecorderRampTest::folder_;
std::filesystem::path RecorderRampTest::dir_;
std::unique_ptr<test::ScopedEnv> RecorderRampTest::environment_;

TEST_F(RecorderRampTest, BlocksJoinIntoTheRampFromItsFirstSample) {
  struct Case {
    std::int32_t rate;
    std::int16_t channels;
    std::int32_t bufferSize;
    std::int32_t bufferCount;
  };
  for (const Case& c : {Case{44100, 2, 10240, 5}, Case{22050, 1, 4000, 3}}) {
    SCOPED_TRACE(c.channels);
    WaveInRecorder recorder(test::RealRecorderPlatform());
    ASSERT_TRUE(recorder.SelectDevice(0));
    recorder.SetBufferSize(c.bufferSize);
    recorder.SetBufferCount(c.bufferCount);
    std::vector<std::int16_t> captured;
    const std::size_t wanted = kRampSamples / 2;
    // The length is in bytes and may be less than the span, so only the samples it covers are
    // kept. Stopping from inside the callback makes the wait below see the recording end.
    recorder.OnGotData([&](std::span<std::int16_t> samples, std::int32_t& length) {
      const auto count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
      captured.insert(captured.end(), samples.begin(),
                      samples.begin() + static_cast<std::ptrdiff_t>(count));
      if (captured.size() >= wanted) recorder.StopRecord();
    });
    ASSERT_TRUE(recorder.StartRecord(test::Pcm16(c.rate, c.channels)));
    ASSERT_TRUE(test::RunEventsUntil([&] { return !recorder.IsRecording(); }, 60000))
        << "still recording with " << captured.size() << " of " << wanted << " samples";
    QCoreApplication::processEvents();

    ASSERT_GE(captured.size(), wanted);
    // The full size stands for no difference; only the first mismatch is reported, not one failure
    // for every sample after it.
    std::size_t mismatch = captured.size();
    for (std::size_t i = 0; i < captured.size(); ++i) {
      if (captured[i] != RampAt(i)) {
        mismatch = i;
        break;
      }
    }
    EXPECT_EQ(mismatch, captured.size()) << "first difference at sample " << mismatch;
    EXPECT_EQ(recorder.FramesLost(), 0u);
  }
}

} // namespace
} // namespace corbelle
