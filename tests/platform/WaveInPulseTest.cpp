// The PulseAudio capture backend against a private PulseAudio server: what it lists, the samples
// it records in every format, the source it records, and what it says when frames or the server
// go away.
#include "platform/audio/wavein/PulseCaptureBackend.h"
#include "support/CaptureRecorder.h"
#include "support/CaptureTake.h"
#include "support/CommandOutput.h"
#include "support/CounterRamp.h"
#include "support/Eventually.h"
#include "support/PrivatePulse.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace corbelle::platform {
namespace {

using namespace std::chrono_literals;
using test::CaptureRecorder;
using test::CounterRamp;

constexpr std::uint32_t kRate = 44100;
constexpr const char* kMonitor = "corbelle_null.monitor";
constexpr const char* kDefaultSource = "corbelle_sine";
// Long enough for any of the server's answers, even under a thread checker.
constexpr auto kPatience = 20s;

std::uint32_t Frames(std::chrono::milliseconds time) {
  return static_cast<std::uint32_t>(time.count() * kRate / 1000);
}

using Take = test::CaptureTake;

class WaveInPulseTest : public ::testing::Test {
protected:
  void StartServer(test::PrivatePulse::Options options = {}) {
    pulse_.emplace(options);
    std::string error;
    ASSERT_TRUE(pulse_->Start(&error)) << error;
  }

  PulseCaptureBackend& Backend(PulseCaptureOptions options = {}) {
    backend_.emplace(source_, options);
    return *backend_;
  }

  CaptureDevice ServerDevice() {
    std::vector<CaptureDevice> devices;
    std::string reason;
    EXPECT_TRUE(backend_->Scan(devices, reason)) << reason;
    return devices.empty() ? CaptureDevice{} : devices.front();
  }

  // Opens and starts a stream at sampleSpec; fails the test where it does not.
  Take Record(const SampleSpec& sampleSpec) {
    return Take::Start(*backend_, ServerDevice(), sampleSpec);
  }

  // Plays a ramp of time into the null sink.
  void PlayRamp(std::chrono::milliseconds time) {
    const std::string file = files_.File("ramp.raw");
    ASSERT_TRUE(CounterRamp::Write(file, Frames(1s), Frames(time)));
    std::string error;
    ASSERT_TRUE(pulse_->Play(file, CounterRamp::kChannels, player_, &error)) << error;
  }

  // Until the ramp has been played and the takes hold what the monitor had of it by then.
  void AwaitRampEnd(const std::vector<Take*>& takes) {
    test::AwaitRampEnd(player_, takes, Frames(300ms), kPatience);
  }

  // Scan finds no server, with reason saying so, and the server's device does not open.
  void ExpectNoAnswer(const std::string& reason) {
    std::vector<CaptureDevice> devices;
    std::string said;
    EXPECT_FALSE(backend_->Scan(devices, said));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(said.rfind(reason, 0), 0u) << said;
    std::unique_ptr<CaptureStream> stream;
    CaptureDevice device;
    device.identity = "server";
    EXPECT_EQ(backend_->Open(device, {SampleFormat::S16, kRate, 2},
                             std::make_shared<CaptureRecorder>(4), stream),
              WaveIn::kError);
  }

  std::string Pactl(const std::string& arguments) {
    std::string output = test::CommandOutput("pactl " + arguments);
    while (!output.empty() && output.back() == '\n')
      output.pop_back();
    return output;
  }

  test::TempDir files_;
  std::optional<test::PrivatePulse> pulse_;
  test::ChildDaemon player_{"pacat"};
  std::shared_ptr<ServerSource> source_ = std::make_shared<ServerSource>();
  std::optional<PulseCaptureBackend> backend_;
};

TEST_F(WaveInPulseTest, ListsTheServerOnceWithItsDefaultSourcesChannels) {
  StartServer();
  PulseCaptureBackend& backend = Backend();
  EXPECT_EQ(backend.Name(), "PulseAudio");
  EXPECT_TRUE(backend.IsServer());
  std::vector<CaptureDevice> devices{CaptureDevice{}, CaptureDevice{}};
  std::string reason;
  ASSERT_TRUE(backend.Scan(devices, reason)) << reason;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "PulseAudio");
  EXPECT_EQ(devices[0].identity, "server");
  EXPECT_EQ(devices[0].kind, CaptureDeviceKind::Server);
  EXPECT_EQ(devices[0].channels, 1) << "the sine source is mono";
}

// Every format at once from the monitor of the null sink, which runs at the ramp's own rate and
// format, so the server converts the samples but resamples nothing.
TEST_F(WaveInPulseTest, RecordsTheChosenSourceBitExactInEveryFormatAndLeavesTheDefault) {
  StartServer();
  Backend();
  source_->Set({kMonitor, "corbelle_null"});
  const SampleFormat formats[] = {SampleFormat::S16, SampleFormat::S24In3, SampleFormat::S24In4,
                                  SampleFormat::S32, SampleFormat::F32};
  std::vector<Take> takes;
  for (SampleFormat format : formats)
    takes.push_back(Record({format, kRate, CounterRamp::kChannels}));
  constexpr auto kRamp = 2s; // more than 65536 frames: every 16-bit value on the left
  PlayRamp(kRamp);
  std::vector<Take*> waited;
  for (Take& take : takes)
    waited.push_back(&take);
  AwaitRampEnd(waited);

  for (std::size_t i = 0; i < takes.size(); ++i) {
    SCOPED_TRACE(std::string(InfoOf(formats[i]).name));
    const CaptureRecorder::Record record = takes[i].recorder->Copy();
    const std::vector<std::int64_t> numbers = CounterRamp::Numbers(record.bytes, formats[i]);
    const std::size_t start = CounterRamp::Start(numbers);
    ASSERT_LT(start, numbers.size()) << "the ramp's first frame is not in the capture";
    ASSERT_GE(numbers.size() - start, Frames(kRamp));
    std::size_t wrong = 0;
    for (std::uint32_t n = 0; n < Frames(kRamp); ++n)
      wrong += numbers[start + n] != n ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "frames that are not the ramp's, of " << Frames(kRamp);
    EXPECT_TRUE(record.losses.empty());
    EXPECT_FALSE(record.partialFrames);
  }
  EXPECT_EQ(Pactl("get-default-source"), kDefaultSource);
}

TEST_F(WaveInPulseTest, RecordsTheServersDefaultSourceWhenNoneIsChosen) {
  StartServer();
  Backend();
  Take take = Record({SampleFormat::S16, kRate, 1});
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.Frames() >= Frames(1s); },
      kPatience));
  const CaptureRecorder::Record record = take.recorder->Copy();
  const auto* samples = reinterpret_cast<const std::int16_t*>(record.bytes.data());
  std::size_t crossings = 0;
  for (std::size_t i = 1; i < record.Frames(); ++i)
    crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
  const double frequency = crossings / 2.0 * kRate / static_cast<double>(record.Frames());
  EXPECT_NEAR(frequency, pulse_->SineFrequency(), pulse_->SineFrequency() * 0.05);
}

TEST_F(WaveInPulseTest, OpensAndDeliversEachChannelCount) {
  StartServer();
  Backend();
  source_->Set({kMonitor, "corbelle_null"});
  for (std::uint16_t channels : {1, 2, 6, 8}) {
    SCOPED_TRACE(channels);
    Take take = Record({SampleFormat::S16, kRate, channels});
    ASSERT_TRUE(take.recorder->WaitUntil(
        [](const CaptureRecorder::Record& record) { return record.Frames() >= Frames(200ms); },
        kPatience));
    EXPECT_FALSE(take.recorder->Copy().partialFrames);
  }
}

// After a stop the stream starts again from what the source makes then, not from what the
// server held for it meanwhile.
TEST_F(WaveInPulseTest, StopDropsWhatTheServerHeldAndStartGoesOnFromNow) {
  StartServer();
  Backend();
  source_->Set({kMonitor, "corbelle_null"});
  const SampleSpec sampleSpec{SampleFormat::S16, kRate, CounterRamp::kChannels};
  Take stopped = Record(sampleSpec);
  Take clock = Record(sampleSpec); // runs throughout: the ramp's place at each moment
  constexpr auto kRamp = 8s;
  PlayRamp(kRamp);
  // The ramp's frame last recorded, or none before the ramp.
  const auto latest = [&](const Take& take) {
    const CaptureRecorder::Record record = take.recorder->Copy();
    const auto numbers = CounterRamp::Numbers(record.bytes, SampleFormat::S16);
    return numbers.empty() || numbers.back() >= Frames(kRamp) ? CounterRamp::kNone : numbers.back();
  };
  ASSERT_TRUE(test::Eventually([&] { return latest(stopped) > Frames(500ms); }, kPatience));
  stopped.stream->Stop();
  const std::uint64_t framesAtStop = stopped.recorder->Copy().Frames();
  const std::int64_t numberAtStop = latest(stopped);
  const std::int64_t gap = Frames(1s);
  ASSERT_TRUE(test::Eventually([&] { return latest(clock) > numberAtStop + gap; }, kPatience));
  ASSERT_EQ(stopped.stream->Start(), WaveIn::kOk);
  ASSERT_TRUE(stopped.recorder->WaitUntil(
      [&](const CaptureRecorder::Record& record) {
        return record.Frames() > framesAtStop + Frames(200ms);
      },
      kPatience));

  const CaptureRecorder::Record record = stopped.recorder->Copy();
  const auto numbers = CounterRamp::Numbers(record.bytes, SampleFormat::S16);
  ASSERT_GT(numbers.size(), framesAtStop);
  EXPECT_GE(numbers[framesAtStop], numberAtStop + gap)
      << "the first frame after the start is older than the start";
  EXPECT_TRUE(record.losses.empty()) << "a stop is no loss";
}

// The sink is called without a lock that the stream's owner needs: a sink that is slow to return
// holds up the stream's own thread alone.
TEST_F(WaveInPulseTest, ASinkThatDoesNotReturnHoldsUpNoCallOfTheOwner) {
  StartServer();
  Backend();
  Take take = Record({SampleFormat::S16, kRate, 2});
  take.recorder->StallOnceAt(1, kPatience);
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.stalled; }, kPatience));
  take.stream->Stop();
  EXPECT_EQ(take.stream->Start(), WaveIn::kOk);
  EXPECT_TRUE(take.recorder->Copy().stalled) << "the owner's calls waited for the sink";
  take.recorder->Release();
}

TEST_F(WaveInPulseTest, AServerKilledMidStreamFailsWithinASecond) {
  StartServer();
  Backend();
  Take take = Record({SampleFormat::S16, kRate, 2});
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.Frames() > 0; }, kPatience));
  pulse_->Kill();
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.failures > 0; }, 1s))
      << "no failure within a second of the server's end";
  take.stream->Stop();
  EXPECT_EQ(take.stream->Start(), WaveIn::kError);
  const CaptureRecorder::Record record = take.recorder->Copy();
  EXPECT_EQ(record.failures, 1);
  EXPECT_NE(record.reason.find("server went away"), std::string::npos) << record.reason;
  EXPECT_FALSE(record.deliveredAfterFailure);
  take.stream.reset(); // and the stream of a dead server is taken apart at once
}

TEST_F(WaveInPulseTest, ASourceUnloadedMidStreamFailsWithinASecond) {
  StartServer();
  Backend();
  const std::string module = Pactl("load-module module-null-sink sink_name=corbelle_gone");
  ASSERT_FALSE(module.empty());
  source_->Set({"corbelle_gone.monitor", "corbelle_gone"});
  Take take = Record({SampleFormat::S16, kRate, 2});
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.Frames() > 0; }, kPatience));
  ASSERT_EQ(Pactl("unload-module " + module), "");
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.failures > 0; }, 1s))
      << "no failure within a second of the source's end";
  const CaptureRecorder::Record record = take.recorder->Copy();
  EXPECT_EQ(record.failures, 1);
  EXPECT_NE(record.reason.find("source went away"), std::string::npos) << record.reason;
  EXPECT_FALSE(record.deliveredAfterFailure);
}

// The server keeps a small buffer and its socket for a reader that stalls longer than both; what
// it dropped meanwhile is said as lost where the ramp jumps (or a block later: the server's first
// new block may come at once with what it held), and the capture goes on.
TEST_F(WaveInPulseTest, FramesDroppedForAStalledReaderAreCountedWhereTheyAreMissing) {
  test::PrivatePulse::Options options;
  options.sharedMemory = false;
  StartServer(options);
  PulseCaptureOptions small;
  small.buffer = 250ms;
  Backend(small);
  source_->Set({kMonitor, "corbelle_null"});
  const SampleSpec sampleSpec{SampleFormat::S16, kRate, CounterRamp::kChannels};
  Take take = Record(sampleSpec);
  constexpr auto kStall = 3s;
  take.recorder->StallOnceAt(Frames(2500ms), kStall); // past the lead-in
  constexpr auto kRamp = 6s;
  PlayRamp(kRamp);
  AwaitRampEnd({&take});

  const CaptureRecorder::Record record = take.recorder->Copy();
  const auto numbers = CounterRamp::Numbers(record.bytes, SampleFormat::S16);
  const std::size_t start = CounterRamp::Start(numbers);
  ASSERT_LT(start, numbers.size());
  const std::vector<FrameLoss> jumps = CounterRamp::Skips(numbers, Frames(kRamp));
  ASSERT_EQ(jumps.size(), 1u) << "the ramp should skip once, after the stall";
  EXPECT_GT(jumps[0].frames, Frames(1s)) << "the stall was longer than the server's buffers";
  EXPECT_LT(jumps[0].frames, Frames(kStall));
  ASSERT_EQ(record.losses.size(), 1u);
  EXPECT_NEAR(static_cast<double>(record.losses[0].frames), static_cast<double>(jumps[0].frames),
              Frames(50ms));
  EXPECT_GE(record.losses[0].atFrame, jumps[0].atFrame);
  EXPECT_LE(record.losses[0].atFrame, jumps[0].atFrame + Frames(250ms));
  EXPECT_EQ(record.failures, 0);
}

TEST_F(WaveInPulseTest, OpenRefusesFormatsAndSourcesItCannotRecord) {
  StartServer();
  Backend();
  const CaptureDevice device = ServerDevice();
  auto recorder = std::make_shared<CaptureRecorder>(4);
  std::unique_ptr<CaptureStream> stream;
  for (const SampleSpec& sampleSpec :
       {SampleSpec{SampleFormat::S16, kRate, 0}, SampleSpec{SampleFormat::S16, 0, 2},
        SampleSpec{static_cast<SampleFormat>(99), kRate, 2}})
    EXPECT_EQ(backend_->Open(device, sampleSpec, recorder, stream), WaveIn::kBadFormat);
  source_->Set({"corbelle_nowhere", ""});
  EXPECT_EQ(backend_->Open(device, {SampleFormat::S16, kRate, 2}, recorder, stream),
            WaveIn::kBadDeviceId);
  CaptureDevice stranger = device;
  stranger.identity = "hw:7";
  EXPECT_EQ(backend_->Open(stranger, {SampleFormat::S16, kRate, 2}, recorder, stream),
            WaveIn::kBadDeviceId);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(recorder->Copy().bytes.size(), 0u);
}

TEST_F(WaveInPulseTest, WithNoServerScanAndOpenAnswerAtOnce) {
  test::ScopedEnv environment;
  environment.Set("PULSE_SERVER", "unix:" + files_.File("nobody"));
  Backend();
  ExpectNoAnswer("no PulseAudio server answers: ");
}

// A stopped server takes connections but answers nothing: every call gives up at its answer time
// and the stream of that server is taken apart all the same.
TEST_F(WaveInPulseTest, AStoppedServerHoldsNoCallForLong) {
  StartServer();
  PulseCaptureOptions quick;
  quick.answerTime = 300ms;
  Backend(quick);
  Take take = Record({SampleFormat::S16, kRate, 2});
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.Frames() > 0; }, kPatience));
  ASSERT_EQ(kill(pulse_->Pid(), SIGSTOP), 0);
  ExpectNoAnswer("no PulseAudio server answers within 300 ms");
  take.stream->Stop();
  take.stream.reset();
  kill(pulse_->Pid(), SIGCONT);
}

} // namespace
} // namespace corbelle::platform
