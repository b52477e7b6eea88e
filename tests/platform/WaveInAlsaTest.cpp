// The ALSA wave input against a private sound server: the device list, the statuses of the
// calls and the order in which buffers come back.
#include "platform/alsa/AlsaDeviceList.h"
#include "platform/wavein/AlsaWaveIn.h"
#include "platform/window/WindowRegistry.h"
#include "support/Eventually.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace corbelle::platform {
namespace {

// Index 0 is the default device, so with the private server up its entry comes next, at 1. The
// first test checks both names before the others rely on them.
constexpr std::int32_t kServerDevice = 1;

// The device list object is built together with the fixture, before SetUp starts the server, yet
// the tests expect the server in it. A list taken once at construction would miss it.
class WaveInAlsaTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a server.
    ASSERT_TRUE(pulse_.Start(&error)) << error;
    window_ = windows_->CreateWindow("STATIC", "WAVE_IN_WINDOW");
    // The message's lParam carries the address of the header that came back, which lets the tests
    // compare it with &headers_[i]. Other messages are answered with 0 and not recorded.
    windows_->SetWindowProc(
        window_, [this](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
          if (message == WaveIn::kMessageData)
            returned_.push_back(reinterpret_cast<WaveInHeader*>(lParam));
          return LResult{0};
        });
  }

  // Headers over buffers of the given size, prepared.
  void MakeBuffers(std::size_t count, std::uint32_t bytes) {
    // Both vectors reach their final size before an address is taken, because the wave input is
    // given pointers into them and hands the header addresses back. A later push_back could move
    // them.
    storage_.assign(count, std::vector<std::byte>(bytes));
    headers_.assign(count, WaveInHeader{});
    for (std::size_t i = 0; i < count; ++i) {
      headers_[i].data = storage_[i].data();
      headers_[i].bufferLength = bytes;
      headers_[i].user = i;
      // Prepare needs an open handle_, so a test calls Open first. A failure here leaves only this
      // helper, not the test that called it.
      ASSERT_EQ(waveIn_.Prepare(handle_, headers_[i]), WaveIn::kOk);
    }
  }

  // Delivers what the capture thread posts until count buffers came back or the time is up.
  bool PumpUntilReturned(std::size_t count, std::chrono::milliseconds limit) {
    // The test is "at least count", so a surplus buffer ends the wait too; the exact size checks
    // in the tests then catch it.
    return test::Eventually(
        [&] {
          windows_->Pump();
          return returned_.size() >= count;
        },
        limit);
  }

  test::PrivatePulse pulse_;
  std::shared_ptr<WindowRegistry> windows_ = std::make_shared<WindowRegistry>();
  AlsaWaveIn waveIn_{windows_, std::make_shared<AlsaDeviceList>()};
  WindowHandle window_ = 0;
  WaveInHandle handle_ = 0;
  std::vector<std::vector<std::byte>> storage_;
  std::vector<WaveInHeader> headers_;
  std::vector<WaveInHeader*> returned_;
};

TEST_F(WaveInAlsaTest, ListsTheDefaultThenTheSoundServerAndNoPlugins) {
  ASSERT_GE(waveIn_.DeviceCount(), 2);
  WaveInCaps caps;
  ASSERT_EQ(waveIn_.GetDevCaps(0, caps), WaveIn::kOk);
  EXPECT_EQ(caps.productName, "Default device");
  ASSERT_EQ(waveIn_.GetDevCaps(kServerDevice, caps), WaveIn::kOk);
  EXPECT_EQ(caps.productName, "PulseAudio Sound Server");
  // The count itself is the first index past the list.
  EXPECT_EQ(waveIn_.GetDevCaps(waveIn_.DeviceCount(), caps), WaveIn::kBadDeviceId);
  for (std::int32_t i = 0; i < waveIn_.DeviceCount(); ++i) {
    ASSERT_EQ(waveIn_.GetDevCaps(i, caps), WaveIn::kOk);
    EXPECT_LE(caps.productName.size(), WaveInCaps::kNameLength);
    for (const char* plugin : {"rate", "upmix", "vdownmix", "Rate Converter", "speex", "jack"})
      EXPECT_EQ(caps.productName.find(plugin), std::string::npos) << caps.productName;
  }

  // The list holds still until the next scan: the index still names the server, which is gone.
  pulse_.Stop();
  // Exactly two entries: the private setup offers the default and the server, nothing else.
  ASSERT_EQ(waveIn_.DeviceCount(), 2);
  ASSERT_EQ(waveIn_.GetDevCaps(kServerDevice, caps), WaveIn::kOk);
  EXPECT_EQ(caps.identity, "pulse");
  WaveInHandle handle = 0;
  // Which error comes back is left open; what counts is that the open fails and leaves the handle
  // at 0.
  EXPECT_NE(waveIn_.Open(handle, kServerDevice, WaveFormat::MakePcm(44100, 2, 16), window_),
            WaveIn::kOk);
  EXPECT_EQ(handle, 0u);
  waveIn_.RefreshDevices();
  EXPECT_EQ(waveIn_.DeviceCount(), 1);
}

TEST_F(WaveInAlsaTest, RefusedOpensReportWhy) {
  struct Case {
    std::int32_t device;
    WaveFormat format;
    WaveInStatus status;
  };
  WaveFormat wide = WaveFormat::MakePcm(44100, 2, 24);
  WaveFormat compressed = WaveFormat::MakePcm(44100, 2, 16);
  // The remaining fields still describe plain 16-bit stereo, so the tag alone must cause the
  // refusal.
  compressed.formatTag = 2;
  // Rows with a bad device use a good format and the other way round, so each status has one
  // possible cause.
  const std::vector<Case> cases = {
      {99, WaveFormat::MakePcm(44100, 2, 16), WaveIn::kBadDeviceId},
      {-2, WaveFormat::MakePcm(44100, 2, 16), WaveIn::kBadDeviceId},
      {kServerDevice, wide, WaveIn::kBadFormat},
      {kServerDevice, compressed, WaveIn::kBadFormat},
      {kServerDevice, WaveFormat::MakePcm(0, 2, 16), WaveIn::kBadFormat},
      {kServerDevice, WaveFormat::MakePcm(44100, 0, 16), WaveIn::kBadFormat},
  };
  for (const Case& c : cases) {
    WaveInHandle handle = 0;
    EXPECT_EQ(waveIn_.Open(handle, c.device, c.format, window_), c.status) << c.device;
    EXPECT_EQ(handle, 0u);
  }
  WaveInHeader header;
  // This header was not prepared either, so kInvalidHandle shows that the handle is checked before
  // the header.
  EXPECT_EQ(waveIn_.AddBuffer(0, header), WaveIn::kInvalidHandle);
  EXPECT_EQ(waveIn_.Start(0x77), WaveIn::kInvalidHandle);
  EXPECT_EQ(waveIn_.Close(0), WaveIn::kInvalidHandle);
}

TEST_F(WaveInAlsaTest, BuffersComeBackFullInQueueOrderAndStopReturnsThePartlyFilledOne) {
  ASSERT_EQ(waveIn_.Open(handle_, kServerDevice, WaveFormat::MakePcm(44100, 2, 16), window_),
            WaveIn::kOk);
  // Three short buffers, then one that takes ten seconds to fill.
  MakeBuffers(4, 4410 * 4);
  // At 44100 Hz with 4 bytes a frame, 4410 * 4 bytes last 0.1 s and 441000 * 4 bytes last 10 s.
  // The resize may move the storage, so the header's data pointer has to be set again after it.
  storage_[3].resize(441000 * 4);
  headers_[3].data = storage_[3].data();
  headers_[3].bufferLength = 441000 * 4;
  WaveInHeader unprepared;
  EXPECT_EQ(waveIn_.AddBuffer(handle_, unprepared), WaveIn::kUnprepared);
  // Recording starts with an empty queue; buffers added afterwards must still be filled.
  ASSERT_EQ(waveIn_.Start(handle_), WaveIn::kOk);
  for (auto& header : headers_)
    ASSERT_EQ(waveIn_.AddBuffer(handle_, header), WaveIn::kOk);
  // The ten-second buffer is the one sure to be in the queue still at this point.
  EXPECT_EQ(waveIn_.Unprepare(handle_, headers_[3]), WaveIn::kStillRecording);

  // Three buffers hold 0.3 s of sound, far below the limit, and the fourth cannot fill within it.
  // The result is not needed because the next line checks the exact count.
  PumpUntilReturned(3, std::chrono::seconds(5));
  ASSERT_EQ(returned_.size(), 3u);
  // The long one records for a moment (this is recording time, not a wait), so that the stop has
  // a partly filled buffer to return.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(returned_[i], &headers_[i]);
    EXPECT_EQ(headers_[i].bytesRecorded, headers_[i].bufferLength);
    EXPECT_EQ(headers_[i].flags & WaveIn::kDone, WaveIn::kDone);
  }
  // The refused close must leave the device open, since the stop below uses the same handle.
  EXPECT_EQ(waveIn_.Close(handle_), WaveIn::kStillRecording);

  ASSERT_EQ(waveIn_.Stop(handle_), WaveIn::kOk);
  // One pump without waiting is enough only if Stop has posted the buffer by the time it returns.
  windows_->Pump();
  ASSERT_EQ(returned_.size(), 4u);
  EXPECT_EQ(returned_[3], &headers_[3]);
  EXPECT_GT(headers_[3].bytesRecorded, 0u);
  EXPECT_LT(headers_[3].bytesRecorded, headers_[3].bufferLength);
  // A frame is two channels of 2 bytes, so a stop must not cut one in half.
  EXPECT_EQ(headers_[3].bytesRecorded % 4, 0u);

  EXPECT_EQ(waveIn_.Close(handle_), WaveIn::kOk);
  // A closed handle is refused like one that was never given out.
  EXPECT_EQ(waveIn_.Start(handle_), WaveIn::kInvalidHandle);
}

TEST_F(WaveInAlsaTest, ResetReturnsEveryQueuedBufferInOrder) {
  ASSERT_EQ(waveIn_.Open(handle_, kServerDevice, WaveFormat::MakePcm(8000, 1, 16), window_),
            WaveIn::kOk);
  // One second each at 8000 Hz, mono, 2 bytes a sample.
  MakeBuffers(3, 16000);
  for (auto& header : headers_)
    ASSERT_EQ(waveIn_.AddBuffer(handle_, header), WaveIn::kOk);
  // Never started: nothing was recorded, and everything still comes back.
  ASSERT_EQ(waveIn_.Reset(handle_), WaveIn::kOk);
  windows_->Pump();
  ASSERT_EQ(returned_.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(returned_[i], &headers_[i]);
    EXPECT_EQ(headers_[i].bytesRecorded, 0u);
    // Unprepare succeeds now because the reset took the buffer out of the queue.
    EXPECT_EQ(waveIn_.Unprepare(handle_, headers_[i]), WaveIn::kOk);
  }
  EXPECT_EQ(waveIn_.Close(handle_), WaveIn::kOk);
}

} // namespace
} // namespace corbelle::platform
