/*
 * Drives the recorder against fake devices and windows and checks the calls it makes, their order
 * and what its owner receives. The path under test is a loop: the fake device fills a queued
 * buffer and posts a message to the recorder's window, pumping delivers it, and the recorder calls
 * its owner with the block and queues the buffer again. Nothing arrives until a test pumps, so a
 * stop can be placed between filling and delivery. Failures are injected before the call they are
 * meant to hit, and the logs then show what was undone.
 */
#include "capture/WaveInRecorder.h"

#include "capture/RecorderFakes.h"
#include "support/Pcm.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corbelle {
namespace {

using platform::WaveIn;
using test::Ramp;

// A count beyond the log's size gives the whole log rather than a range that begins before it.
std::vector<std::string> Tail(const std::vector<std::string>& log, std::size_t count) {
  return {log.end() - static_cast<std::ptrdiff_t>(std::min(count, log.size())), log.end()};
}

class WaveInRecorderTest : public ::testing::Test {
protected:
  WaveInRecorderTest() {
    recorder_.OnGotData([this](std::span<std::int16_t> samples, std::int32_t& length) {
      blocks_.push_back({std::vector<std::int16_t>(samples.begin(), samples.end()), length});
      length = 0; // the owner's change must not reach anything
      if (onData_) onData_();
    });
  }

  struct Block {
    std::vector<std::int16_t> samples;
    std::int32_t length;
  };

  test::RecorderFakes fakes_;
  WaveInRecorder recorder_{fakes_.Platform()};
  std::vector<Block> blocks_;
  std::function<void()> onData_;
};

// With no device selected the device number is -1. All five buffers are prepared before the start
// and queued only after it. The format's figures derive from its parts: 2 channels of 16 bits make
// 4 bytes a frame, and 44100 * 4 = 176400 bytes a second.
TEST_F(WaveInRecorderTest, StartOpensTheDevicePreparesStartsThenQueuesEveryBuffer) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  EXPECT_TRUE(recorder_.IsRecording());
  EXPECT_EQ(fakes_.waveIn->Log(),
            (std::vector<std::string>{"Open -1", "Prepare 0", "Prepare 1", "Prepare 2", "Prepare 3",
                                      "Prepare 4", "Start", "AddBuffer 0", "AddBuffer 1",
                                      "AddBuffer 2", "AddBuffer 3", "AddBuffer 4"}));
  EXPECT_EQ(fakes_.waveIn->OpenedFormat(), WaveFormat::MakePcm(44100, 2, 16));
  EXPECT_EQ(fakes_.waveIn->OpenedFormat().blockAlign, 4);
  EXPECT_EQ(fakes_.waveIn->OpenedFormat().avgBytesPerSec, 176400u);
  const platform::WindowHandle window = fakes_.waveIn->CallbackWindow();
  EXPECT_EQ(fakes_.windows->WindowClass(window), "STATIC");
  EXPECT_EQ(fakes_.windows->WindowTitle(window), "WAVE_IN_WINDOW");
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST_F(WaveInRecorderTest, FilledBuffersArriveAsWholeArraysWithTheirLengthAndAreQueuedAgain) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  fakes_.waveIn->ClearLog();
  const auto full = Ramp(5120, -2000);
  const auto partial = Ramp(100, 7);
  // A buffer holds 10240 bytes, or 5120 samples. This one gets only 100 samples, yet the whole
  // array is passed on and the length of 200 bytes tells how much of it is new. Both buffers are
  // back in the queue afterwards, making five again.
  fakes_.waveIn->Fill(1, full);
  fakes_.waveIn->Fill(1, partial);
  fakes_.windows->Pump();

  ASSERT_EQ(blocks_.size(), 2u);
  EXPECT_EQ(blocks_[0].samples, full);
  EXPECT_EQ(blocks_[0].length, 10240);
  EXPECT_EQ(blocks_[1].samples.size(), 5120u);
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), blocks_[1].samples.begin()));
  EXPECT_EQ(blocks_[1].length, 200);
  EXPECT_EQ(fakes_.waveIn->Log(), (std::vector<std::string>{"AddBuffer 0", "AddBuffer 1"}));
  EXPECT_EQ(fakes_.waveIn->Queued(), 5u);
}

TEST_F(WaveInRecorderTest, RingTakesTheSizeAndCountSetBeforeTheStart) {
  recorder_.SetBufferCount(3);
  recorder_.SetBufferSize(8);
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(8000, 1)));
  EXPECT_EQ(fakes_.waveIn->OpenedFormat().blockAlign, 2);
  // Eight bytes hold 4 mono samples. Five fills are asked for, but with a ring of three and no
  // requeue before the pump, only three buffers can be filled.
  fakes_.waveIn->Fill(5, Ramp(4, 1));
  fakes_.windows->Pump();
  ASSERT_EQ(blocks_.size(), 3u);
  EXPECT_EQ(blocks_[2].samples, Ramp(4, 1));
  EXPECT_EQ(blocks_[2].length, 8);
}

// A failed preparation undoes the preparations before it from the last back to the first; a
// failed start unprepares the whole ring in ring order, as a stop does.
TEST_F(WaveInRecorderTest, StartFailuresUndoWhatWasDoneAndUnhookTheWindow) {
  using Call = platform::FakeWaveIn::Call;
  // Occurrences count from 1, so the fourth Prepare is that of buffer 3. The buffer whose
  // preparation failed is not unprepared itself, and the device is closed only after the prepared
  // ones are released. A device that failed to open is not closed.
  struct Case {
    Call call;
    int occurrence;
    std::vector<std::string> tail;
  };
  const std::vector<Case> cases = {
      {Call::Open, 1, {"Open -1"}},
      {Call::Prepare,
       4,
       {"Prepare 2", "Prepare 3", "Unprepare 2", "Unprepare 1", "Unprepare 0", "Close"}},
      {Call::Prepare, 1, {"Open -1", "Prepare 0", "Close"}},
      {Call::Start,
       1,
       {"Start", "Unprepare 0", "Unprepare 1", "Unprepare 2", "Unprepare 3", "Unprepare 4",
        "Close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tail));
    test::RecorderFakes fakes;
    WaveInRecorder recorder(fakes.Platform());
    fakes.waveIn->FailAt(c.call, c.occurrence, WaveIn::kBadFormat);
    EXPECT_FALSE(recorder.StartRecord(test::Pcm16(44100, 2)));
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(Tail(fakes.waveIn->Log(), c.tail.size()), c.tail);
    EXPECT_FALSE(fakes.waveIn->IsOpen());
    // Unhooked: the next message reaching the window hands it back its own procedure.
    const std::size_t procChanges = fakes.windows->Log().size();
    fakes.windows->PostMessage(fakes.waveIn->CallbackWindow(), 0x3C2, 0, 0);
    fakes.windows->Pump();
    EXPECT_EQ(fakes.windows->Log().size(), procChanges + 1);
    EXPECT_TRUE(fakes.eventLog->Lines().empty());
    EXPECT_TRUE(recorder.StopRecord());
  }
}

TEST_F(WaveInRecorderTest, StartWithoutAMessageWindowReportsAndCapturesWithoutNotifications) {
  // Without a window the start still succeeds: both errors are logged and shown in a box, and
  // since no message can reach the recorder, a filled buffer never gets to the owner.
  fakes_.windows->FailAt(platform::FakeWindowSystem::Call::CreateWindow, 1);
  EXPECT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  EXPECT_EQ(
      fakes_.eventLog->Lines(),
      (std::vector<std::string>{"WaveInRecorder.sc_Subclass: Invalid window handle",
                                "WaveInRecorder.zMap_hWnd: Subclassing hasn't been started"}));
  EXPECT_EQ(fakes_.messageBox->Log().size(), 2u);
  fakes_.waveIn->Fill(1, Ramp(10, 0));
  fakes_.windows->Pump();
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(WaveInRecorderTest, StopWhileIdleTouchesNoDevice) {
  EXPECT_TRUE(recorder_.StopRecord());
  EXPECT_TRUE(recorder_.StopRecord());
  EXPECT_TRUE(fakes_.waveIn->Log().empty());
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST_F(WaveInRecorderTest, StopClosesTheDeviceAndDropsTheBuffersItHandsBack) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  fakes_.waveIn->ClearLog();
  // One buffer is partly filled when the stop comes. The device hands back all five, each with a
  // message, and they are unprepared before it is closed. The messages are still waiting when the
  // stop returns and must not reach the owner then.
  fakes_.waveIn->FillPartly(Ramp(64, 0));
  EXPECT_TRUE(recorder_.StopRecord());
  EXPECT_FALSE(recorder_.IsRecording());
  EXPECT_EQ(fakes_.waveIn->Log(),
            (std::vector<std::string>{"Stop", "Reset", "Unprepare 0", "Unprepare 1", "Unprepare 2",
                                      "Unprepare 3", "Unprepare 4", "Close"}));
  EXPECT_EQ(fakes_.windows->Pending(), 5u);
  fakes_.windows->Pump();
  EXPECT_TRUE(blocks_.empty());
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST_F(WaveInRecorderTest, StopFromInsideTheNotificationEndsTheNotifications) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  // Three buffers are filled but the first block's callback stops the recording, so the other two
  // messages are dropped when their turn comes.
  onData_ = [this] { EXPECT_TRUE(recorder_.StopRecord()); };
  fakes_.waveIn->Fill(3, Ramp(5120, 0));
  fakes_.windows->Pump();
  EXPECT_EQ(blocks_.size(), 1u);
  EXPECT_FALSE(recorder_.IsRecording());
  EXPECT_EQ(fakes_.waveIn->Log().back(), "AddBuffer 0"); // to the null handle, harmlessly
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST_F(WaveInRecorderTest, RestartFromInsideTheNotificationQueuesNoBufferTwice) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  onData_ = [this] {
    onData_ = nullptr;
    recorder_.StopRecord();
    ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  };
  fakes_.waveIn->Fill(1, Ramp(5120, 0));
  fakes_.windows->Pump();
  // A delivered buffer is normally queued again after the callback, but the restart has already
  // queued a new ring. Five shows that buffer 0 was not added a second time.
  EXPECT_EQ(fakes_.waveIn->Queued(), 5u);
}

TEST_F(WaveInRecorderTest, MessagesThatDoNotNameAHeaderOfTheRingAreIgnored) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  fakes_.waveIn->ClearLog();
  const platform::WindowHandle window = fakes_.waveIn->CallbackWindow();
  platform::WaveInHeader stranger;
  // Given the length of a full buffer, so that it is not passed over merely for being empty.
  stranger.bytesRecorded = 10240;
  fakes_.windows->PostMessage(window, 960, 0, reinterpret_cast<std::intptr_t>(&stranger));
  fakes_.windows->PostMessage(window, 960, 0, 12345);
  // A header of the ring whose index was overwritten.
  fakes_.waveIn->Front()->user = 5;
  fakes_.waveIn->Fill(1, Ramp(5120, 0));
  fakes_.windows->Pump();
  EXPECT_TRUE(blocks_.empty());
  EXPECT_TRUE(fakes_.waveIn->Log().empty());
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST_F(WaveInRecorderTest, SelectDeviceOpensItsMixerOrLeavesTheSelectionAlone) {
  EXPECT_EQ(recorder_.SelectedDevice(), -1);
  EXPECT_FALSE(recorder_.SelectDevice(-1));
  EXPECT_FALSE(recorder_.SelectDevice(recorder_.DeviceCount()));
  EXPECT_TRUE(fakes_.mixer->Log().empty());

  EXPECT_TRUE(recorder_.SelectDevice(1));
  EXPECT_EQ(recorder_.SelectedDevice(), 1);
  EXPECT_FALSE(recorder_.SelectDevice(2));
  EXPECT_EQ(recorder_.SelectedDevice(), 1);
  EXPECT_EQ(fakes_.mixer->OpenCount(), 1u);

  EXPECT_TRUE(recorder_.SelectDevice(0));
  EXPECT_EQ(fakes_.mixer->OpenCount(), 1u);

  // Unlike a bad index, a mixer that cannot be opened costs the old selection too: its mixer ends
  // up closed and the device falls back to -1, which the next start opens.
  fakes_.mixer->FailOpen(platform::Mixer::kError);
  EXPECT_FALSE(recorder_.SelectDevice(1));
  EXPECT_EQ(recorder_.SelectedDevice(), -1);
  EXPECT_EQ(fakes_.mixer->OpenCount(), 0u);
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(22050, 1)));
  EXPECT_EQ(fakes_.waveIn->OpenedDevice(), -1);
}

TEST_F(WaveInRecorderTest, IndexesHoldStillUntilTheNextScanWhichKeepsTheSelectedDevice) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  // Takes effect at the next refresh, not now: until then index 1 keeps meaning the microphone.
  // The refresh finds the selected device again in the new list and moves the selection to its
  // index 2.
  fakes_.waveIn->SetNextScan({"Webcam", "Line In", "USB Microphone"});
  EXPECT_EQ(recorder_.DeviceCount(), 2);
  EXPECT_EQ(recorder_.DeviceName(1), "USB Microphone");

  recorder_.RefreshDevices();
  EXPECT_EQ(recorder_.DeviceCount(), 3);
  EXPECT_EQ(recorder_.SelectedDevice(), 2);
  EXPECT_EQ(recorder_.DeviceIdentity(2), "USB Microphone");
  EXPECT_EQ(fakes_.mixer->OpenCount(), 1u);
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  EXPECT_EQ(fakes_.waveIn->OpenedDevice(), 2);
  recorder_.StopRecord();

  fakes_.waveIn->SetNextScan({"Webcam", "Line In"});
  recorder_.RefreshDevices();
  EXPECT_EQ(recorder_.SelectedDevice(), -1) << "the microphone went away";
  EXPECT_EQ(fakes_.mixer->OpenCount(), 0u);
}

TEST_F(WaveInRecorderTest, StartOpensTheSelectedDevice) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(11025, 1)));
  EXPECT_EQ(fakes_.waveIn->OpenedDevice(), 1);
}

TEST_F(WaveInRecorderTest, DeviceNamesAreProductNamesAndEmptyPastTheList) {
  EXPECT_EQ(recorder_.DeviceCount(), 2);
  EXPECT_EQ(recorder_.DeviceName(0), "Line In");
  EXPECT_EQ(recorder_.DeviceName(1), "USB Microphone");
  EXPECT_EQ(recorder_.DeviceName(2), "");
  EXPECT_EQ(recorder_.DeviceName(-1), "");
}

TEST_F(WaveInRecorderTest, FramesLostAreReadWhileRecordingAndKeptAfterTheStop) {
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  fakes_.waveIn->SetFramesLost(1234);
  EXPECT_EQ(recorder_.FramesLost(), 1234u);
  // The stop closes the device, so the count has to be taken over before it goes.
  recorder_.StopRecord();
  EXPECT_EQ(recorder_.FramesLost(), 1234u);
}

TEST_F(WaveInRecorderTest, ADeviceThatFailsForGoodIsReportedOnceAndOnlyWhileItRecords) {
  int failures = 0;
  recorder_.OnDeviceFailed([&] { ++failures; });
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  // Filled before the failure, so its message is ahead in the queue and the block arrives first.
  fakes_.waveIn->Fill(1, Ramp(5120, 0));
  fakes_.waveIn->FailForGood();
  fakes_.windows->Pump();
  EXPECT_EQ(blocks_.size(), 1u); // what came before the failure still arrives
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(recorder_.IsRecording()); // the owner decides how the recording ends
  EXPECT_TRUE(recorder_.StopRecord());
  EXPECT_FALSE(fakes_.waveIn->IsOpen());

  // A failure that names no device of this recording ends nothing.
  ASSERT_TRUE(recorder_.StartRecord(test::Pcm16(44100, 2)));
  fakes_.windows->PostMessage(fakes_.waveIn->CallbackWindow(), WaveIn::kMessageFailed, 0x1, 0);
  fakes_.windows->Pump();
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(fakes_.eventLog->Lines().empty());
}

TEST(WaveInRecorderLifetime, DestructionStopsTheRecordingAndClosesTheMixer) {
  test::RecorderFakes fakes;
  {
    // The inner scope ends the recorder while the fakes live on to be inspected. No stop is
    // called: the destructor has to do it.
    WaveInRecorder recorder(fakes.Platform());
    ASSERT_TRUE(recorder.SelectDevice(0));
    ASSERT_TRUE(recorder.StartRecord(test::Pcm16(44100, 2)));
    fakes.waveIn->ClearLog();
  }
  EXPECT_FALSE(fakes.waveIn->IsOpen());
  EXPECT_EQ(fakes.waveIn->Log().back(), "Close");
  EXPECT_EQ(fakes.mixer->OpenCount(), 0u);
  // The buffers handed back after the recorder's end reach the window's own procedure.
  EXPECT_EQ(fakes.windows->Pump(), 5u);
}

} // namespace
} // namespace corbelle
