// The wave-input protocol over each capture backend that runs here: the statuses of the calls,
// the order in which buffers come back, the partly filled buffer at a stop, every buffer at a
// reset, and the device's own sample formats.
#include "platform/audio/wavein/AlsaCaptureBackend.h"
#include "platform/audio/wavein/NullCaptureBackend.h"
#include "platform/audio/wavein/StreamWaveIn.h"
#include "platform/desktop/window/WindowRegistry.h"
#include "support/Eventually.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace corbelle::platform {
namespace {

// One backend as the protocol meets it: what it needs running, and the device to record.
struct Backend {
  // The name ends the name of each test instance, so gtest needs it unique and made of letters,
  // digits or underscores.
  const char* name;
  // A factory rather than a ready object: SetUp calls it once per test, after the server is up if
  // one is needed, so no backend is shared between tests.
  std::function<std::shared_ptr<CaptureBackend>()> make;
  bool needsServer;
};

const Backend kBackends[] = {
    // ALSA's default device, which the private server provides through the pulse plugin.
    {"Alsa", [] { return std::make_shared<AlsaCaptureBackend>(); }, true},
    {"Null", [] { return std::make_shared<NullCaptureBackend>(*NullSignal::Parse("ramp")); },
     false},
};

class WaveInStreamTest : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    // The server has to run before the backend is made, since the ALSA device comes from it. A
    // failed start ends SetUp here and gtest skips the test body.
    if (GetParam().needsServer) {
      pulse_.emplace();
      std::string error;
      ASSERT_TRUE(pulse_->Start(&error)) << error;
    }
    // The list holds the one backend under test, so device 0 in the tests is that backend's.
    devices_ = std::make_shared<CaptureDeviceList>(
        std::vector<std::shared_ptr<CaptureBackend>>{GetParam().make()}, nullptr);
    waveIn_.emplace(windows_, devices_);
    window_ = windows_->CreateWindow("STATIC", "WAVE_IN_WINDOW");
    // The message's lParam carries the address of the finished header. Keeping the address rather
    // than a copy lets the tests check both the order and the identity of the buffers.
    windows_->SetWindowProc(
        window_, [this](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t lParam) {
          if (message == WaveIn::kMessageData)
            returned_.push_back(reinterpret_cast<WaveInHeader*>(lParam));
          return LResult{0};
        });
  }

  void TearDown() override {
    // The stream goes while the server still runs, so that it isn't left recording from a server
    // that has stopped.
    waveIn_.reset();
    if (pulse_) pulse_->Stop();
  }

  // Headers over buffers of the given size, prepared.
  void MakeBuffers(std::size_t count, std::uint32_t bytes) {
    // Needs an open handle_, because Prepare is called on it. Both vectors are replaced, so no
    // buffer of an earlier call may still be queued and pointers kept in returned_ go stale. A
    // failed assertion here leaves only this helper, not the test that called it.
    storage_.assign(count, std::vector<std::byte>(bytes));
    headers_.assign(count, WaveInHeader{});
    for (std::size_t i = 0; i < count; ++i) {
      headers_[i].data = storage_[i].data();
      headers_[i].bufferLength = bytes;
      headers_[i].user = i;
      ASSERT_EQ(waveIn_->Prepare(handle_, headers_[i]), WaveIn::kOk);
    }
  }

  // Delivers what the capture thread posts until count buffers came back or the time is up.
  bool PumpUntilReturned(std::size_t count, std::chrono::milliseconds limit) {
    // The wait also ends when more than count buffers are back, so a test that wants an exact
    // number checks the size itself afterwards.
    return test::Eventually(
        [&] {
          windows_->Pump();
          return returned_.size() >= count;
        },
        limit);
  }

  // Declared first and so destroyed last, after the device list and the stream that depend on it.
  std::optional<test::PrivatePulse> pulse_;
  std::shared_ptr<WindowRegistry> windows_ = std::make_shared<WindowRegistry>();
  std::shared_ptr<CaptureDeviceList> devices_;
  std::optional<StreamWaveIn> waveIn_;
  WindowHandle window_ = 0;
  WaveInHandle handle_ = 0;
  std::vector<std::vector<std::byte>> storage_;
  std::vector<WaveInHeader> headers_;
  // Points into headers_, in the order of delivery.
  std::vector<WaveInHeader*> returned_;
};

TEST_P(WaveInStreamTest, RefusedOpensReportWhy) {
  struct Case {
    std::int32_t device;
    WaveFormat format;
    WaveInStatus status;
  };
  // 12 bits per sample is a width that no accepted case in these tests uses.
  WaveFormat odd = WaveFormat::MakePcm(44100, 2, 12);
  WaveFormat compressed = WaveFormat::MakePcm(44100, 2, 16);
  // Only the tag differs from a format that opens, so the refusal can come from nothing else.
  compressed.formatTag = 2;
  // The first two cases pair a good format with a device number past the list and a negative one;
  // the others pair device 0 with a bad format. Each case thus has a single reason to fail.
  const std::vector<Case> cases = {
      {99, WaveFormat::MakePcm(44100, 2, 16), WaveIn::kBadDeviceId},
      {-2, WaveFormat::MakePcm(44100, 2, 16), WaveIn::kBadDeviceId},
      {0, odd, WaveIn::kBadFormat},
      {0, compressed, WaveIn::kBadFormat},
      {0, WaveFormat::MakePcm(0, 2, 16), WaveIn::kBadFormat},
      {0, WaveFormat::MakePcm(44100, 0, 16), WaveIn::kBadFormat},
  };
  for (const Case& c : cases) {
    WaveInHandle handle = 0;
    EXPECT_EQ(waveIn_->Open(handle, c.device, c.format, window_), c.status) << c.device;
    EXPECT_EQ(handle, 0u);
  }
  // The header is unprepared as well, yet the bad handle is what gets reported: the handle is
  // checked before the header.
  WaveInHeader header;
  EXPECT_EQ(waveIn_->AddBuffer(0, header), WaveIn::kInvalidHandle);
  EXPECT_EQ(waveIn_->Start(0x77), WaveIn::kInvalidHandle);
  EXPECT_EQ(waveIn_->Close(0), WaveIn::kInvalidHandle);
}

TEST_P(WaveInStreamTest, BuffersComeBackFullInQueueOrderAndStopReturnsThePartlyFilledOne) {
  ASSERT_EQ(waveIn_->Open(handle_, 0, WaveFormat::MakePcm(44100, 2, 16), window_), WaveIn::kOk);
  // Three short buffers, then one that takes ten seconds to fill.
  MakeBuffers(4, 4410 * 4);
  // Resizing may move the bytes, so the data pointer is set again along with the length. It must
  // happen before AddBuffer, while the stream doesn't yet hold the header. At 4 bytes a frame,
  // 17640 bytes last 0.1 s and 1764000 last 10 s.
  storage_[3].resize(441000 * 4);
  headers_[3].data = storage_[3].data();
  headers_[3].bufferLength = 441000 * 4;
  WaveInHeader unprepared;
  EXPECT_EQ(waveIn_->AddBuffer(handle_, unprepared), WaveIn::kUnprepared);
  // Recording starts with an empty queue; the buffers added afterwards must still be filled from
  // the first on.
  ASSERT_EQ(waveIn_->Start(handle_), WaveIn::kOk);
  for (auto& header : headers_)
    ASSERT_EQ(waveIn_->AddBuffer(handle_, header), WaveIn::kOk);
  // A queued header still belongs to the stream, so it can't be unprepared until it has come back.
  EXPECT_EQ(waveIn_->Unprepare(handle_, headers_[3]), WaveIn::kStillRecording);

  // The three short buffers need about 0.3 s together, while the long one can't fill within the
  // limit, which is why exactly three are expected.
  ASSERT_TRUE(PumpUntilReturned(3, std::chrono::seconds(5))) << returned_.size();
  ASSERT_EQ(returned_.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(returned_[i], &headers_[i]);
    EXPECT_EQ(headers_[i].bytesRecorded, headers_[i].bufferLength);
    EXPECT_EQ(headers_[i].flags & WaveIn::kDone, WaveIn::kDone);
  }
  // Close is refused while the long buffer is queued, and the refusal must leave the stream
  // recording, as the wait below depends on it.
  EXPECT_EQ(waveIn_->Close(handle_), WaveIn::kStillRecording);
  // The long one records until it holds something, so that the stop has a partly filled buffer
  // to return.
  ASSERT_TRUE(
      test::Eventually([&] { return headers_[3].bytesRecorded > 0; }, std::chrono::seconds(5)));

  ASSERT_EQ(waveIn_->Stop(handle_), WaveIn::kOk);
  // A single pump with no waiting: Stop must have posted the partly filled buffer by the time it
  // returns.
  windows_->Pump();
  ASSERT_EQ(returned_.size(), 4u);
  EXPECT_EQ(returned_[3], &headers_[3]);
  EXPECT_GT(headers_[3].bytesRecorded, 0u);
  EXPECT_LT(headers_[3].bytesRecorded, headers_[3].bufferLength);
  // A frame is 2 channels of 2 bytes, so a stop may not cut one in half.
  EXPECT_EQ(headers_[3].bytesRecorded % 4, 0u);

  EXPECT_EQ(waveIn_->Close(handle_), WaveIn::kOk);
  EXPECT_EQ(waveIn_->Start(handle_), WaveIn::kInvalidHandle);
}

TEST_P(WaveInStreamTest, ResetReturnsEveryQueuedBufferInOrder) {
  ASSERT_EQ(waveIn_->Open(handle_, 0, WaveFormat::MakePcm(8000, 1, 16), window_), WaveIn::kOk);
  MakeBuffers(3, 16000);
  for (auto& header : headers_)
    ASSERT_EQ(waveIn_->AddBuffer(handle_, header), WaveIn::kOk);
  // Never started: nothing was recorded, and everything still comes back.
  ASSERT_EQ(waveIn_->Reset(handle_), WaveIn::kOk);
  windows_->Pump();
  ASSERT_EQ(returned_.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(returned_[i], &headers_[i]);
    EXPECT_EQ(headers_[i].bytesRecorded, 0u);
    // Once returned, a header is the caller's again and can be unprepared, unlike the queued one
    // in the test above.
    EXPECT_EQ(waveIn_->Unprepare(handle_, headers_[i]), WaveIn::kOk);
  }
  EXPECT_EQ(waveIn_->Close(handle_), WaveIn::kOk);
}

// Every sample format opens at 1, 2 and 6 channels and delivers whole frames of its width.
TEST_P(WaveInStreamTest, EachSampleFormatAndChannelCountDelivers) {
  // The bits that count and the bytes that hold them are separate, because 24-bit samples come
  // both packed in 3 bytes and in 4.
  struct Width {
    std::uint16_t tag;
    std::uint16_t bits;
    std::uint16_t bytes;
  };
  for (const Width width :
       {Width{1, 16, 2}, Width{1, 24, 3}, Width{1, 24, 4}, Width{1, 32, 4}, Width{3, 32, 4}}) {
    for (const std::uint16_t channels : {1, 2, 6}) {
      SCOPED_TRACE(testing::Message() << width.bits << "-bit in " << width.bytes << " bytes, tag "
                                      << width.tag << ", " << channels << " channels");
      WaveFormat format = WaveFormat::MakePcm(48000, channels, width.bits);
      format.formatTag = width.tag;
      // MakePcm is given only the bits, so the frame size and the byte rate are set here from the
      // real sample width. For 24 bits in 4 bytes on 6 channels, a frame is 24 bytes and a second
      // 1152000.
      format.blockAlign = static_cast<std::uint16_t>(width.bytes * channels);
      format.avgBytesPerSec = format.blockAlign * 48000u;
      WaveInHandle handle = 0;
      ASSERT_EQ(waveIn_->Open(handle, 0, format, window_), WaveIn::kOk);
      // MakeBuffers prepares its headers on handle_, so it has to be the stream just opened.
      handle_ = handle;
      // Without this the pointer from the previous round would satisfy the wait at once, before
      // anything was recorded.
      returned_.clear();
      // 2400 frames at 48000 Hz are 50 ms, whatever the width and channel count.
      MakeBuffers(1, format.blockAlign * 2400u);
      ASSERT_EQ(waveIn_->Start(handle), WaveIn::kOk);
      ASSERT_EQ(waveIn_->AddBuffer(handle, headers_[0]), WaveIn::kOk);
      // Not an ASSERT, so that after a timeout the stream is still reset and closed below.
      EXPECT_TRUE(PumpUntilReturned(1, std::chrono::seconds(5)));
      EXPECT_EQ(headers_[0].bytesRecorded, headers_[0].bufferLength);
      // Hands back a buffer that is still queued after a timeout; otherwise Close would answer
      // kStillRecording.
      waveIn_->Reset(handle);
      windows_->Pump();
      ASSERT_EQ(waveIn_->Close(handle), WaveIn::kOk);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, WaveInStreamTest, ::testing::ValuesIn(kBackends),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelle::platform
