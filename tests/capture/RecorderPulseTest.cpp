// Capture through ALSA's pulse device from a private sound server whose default source is a
// sine of known frequency.
#include "RealRecorderPlatform.h"
#include "capture/WaveInRecorder.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/CommandOutput.h"
#include "support/CoreApplication.h"
#include "support/Pcm.h"
#include "support/PrivatePulse.h"
#include "support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace corbelle {
namespace {

constexpr std::int32_t kRate = 44100;
constexpr std::int32_t kBytesPerSecond = kRate * 4;
constexpr std::int32_t kServerDevice = 0; // the system's default, listed once

double Number(const std::string& text, const std::string& label) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(label + R"(:\s*([-0-9.]+))"))) return -1;
  return std::stod(match[1]);
}

class RecorderPulseTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::EnsureCoreApplication();
    std::string error;
    ASSERT_TRUE(pulse_.Start(&error)) << error;
  }

  test::PrivatePulse pulse_{{.sineFrequency = 1000, .rate = kRate}};
};

TEST_F(RecorderPulseTest, ThreeSecondsOfTheSineReachAWavFileThatSoxReadsBack) {
  const std::string path = (std::filesystem::path(pulse_.Directory()) / "capture.wav").string();
  WaveInRecorder recorder(test::RealRecorderPlatform());
  ASSERT_GT(recorder.DeviceCount(), kServerDevice);
  EXPECT_EQ(recorder.DeviceName(0), "PulseAudio");
  ASSERT_TRUE(recorder.SelectDevice(kServerDevice));

  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), platform::MakeSystemAcm());
  ASSERT_EQ(encoder.Encoder_EncoderInit(test::Pcm16(kRate, 2), path), EncoderWAV::ENC_OK);
  std::int64_t bytes = 0;
  int blocks = 0;
  recorder.OnGotData([&](std::span<std::int16_t> samples, std::int32_t& length) {
    EXPECT_EQ(samples.size(), 5120u);
    std::int32_t used = 0;
    EXPECT_EQ(encoder.Encoder_Encode(samples.data(), length, used), EncoderWAV::ENC_OK);
    bytes += length;
    ++blocks;
    if (bytes >= 3 * kBytesPerSecond) recorder.StopRecord();
  });
  ASSERT_TRUE(recorder.StartRecord(test::Pcm16(kRate, 2)));
  EXPECT_TRUE(test::RunEventsUntil([&] { return !recorder.IsRecording(); }, 20000));
  recorder.StopRecord();
  ASSERT_EQ(encoder.Encoder_EncoderClose(), EncoderWAV::ENC_OK);
  EXPECT_GT(blocks, 50);

  const std::string info = test::CommandOutput("sox --i -D '" + path + "'");
  EXPECT_NEAR(std::stod(info), 3.0, 0.3) << info;
  const std::string stat = test::CommandOutput("sox '" + path + "' -n remix 1 stat");
  const double frequency = Number(stat, "Rough   frequency");
  EXPECT_NEAR(frequency, pulse_.SineFrequency(), 0.02 * pulse_.SineFrequency()) << stat;
  EXPECT_GT(Number(stat, "RMS     amplitude"), 0.01) << stat;
  EXPECT_EQ(recorder.FramesLost(), 0u);
}

TEST_F(RecorderPulseTest, AVanishingServerEndsTheBuffersWithoutHangingTheStop) {
  WaveInRecorder recorder(test::RealRecorderPlatform());
  ASSERT_TRUE(recorder.SelectDevice(kServerDevice));
  int blocks = 0;
  recorder.OnGotData([&](std::span<std::int16_t>, std::int32_t&) { ++blocks; });
  ASSERT_TRUE(recorder.StartRecord(test::Pcm16(kRate, 2)));
  ASSERT_TRUE(test::RunEventsUntil([&] { return blocks >= 5; }, 10000));

  pulse_.Kill();
  // What the device held when the server went may still come; after that, nothing. No event marks
  // either moment, so each is a while in which the blocks are counted.
  test::RunEventsUntil([] { return false; }, 1500);
  const int settled = blocks;
  EXPECT_FALSE(test::RunEventsUntil([&] { return blocks != settled; }, 1500))
      << "a block came after the server had gone";

  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(recorder.StopRecord());
  // A liveness bound, not a speed target: a stop that waits on the dead server never returns.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_FALSE(recorder.IsRecording());
  QCoreApplication::processEvents(); // the buffers the stop handed back
}

TEST_F(RecorderPulseTest, AGuiThreadBusyForSecondsLosesNoSound) {
  WaveInRecorder recorder(test::RealRecorderPlatform());
  ASSERT_TRUE(recorder.SelectDevice(kServerDevice));
  std::int64_t bytes = 0;
  recorder.OnGotData([&](std::span<std::int16_t>, std::int32_t& length) { bytes += length; });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(recorder.StartRecord(test::Pcm16(kRate, 2)));
  ASSERT_TRUE(test::RunEventsUntil([&] { return bytes > 0; }, 5000));
  // Nothing is taken from the ring while the GUI thread is busy (this sleep is the work, not a
  // wait); the ring runs dry at once and the device keeps what comes meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // Once events run again, what the device kept arrives: the recording catches up with the time.
  const auto recorded = [&] { return static_cast<double>(bytes) / kBytesPerSecond; };
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  EXPECT_TRUE(test::RunEventsUntil([&] { return recorded() > elapsed() - 1.0; }, 5000))
      << "recorded " << recorded() << " s in " << elapsed() << " s";
  recorder.StopRecord();
  EXPECT_EQ(recorder.FramesLost(), 0u);
}

} // namespace
} // namespace corbelle
