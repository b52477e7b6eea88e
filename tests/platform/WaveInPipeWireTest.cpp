// The PipeWire capture backend against a private PipeWire server: what it lists, the samples it
// records in every format, the source it records, and what it says when frames, the source or
// the daemon go away. Every take comes from the null sink's monitor or a source that it feeds:
// the server's test tone can stall for good under load.
#include "platform/audio/wavein/PipeWireCaptureBackend.h"
#include "platform/audio/wavein/PipeWireClockGaps.h"
#include "platform/audio/wavein/PipeWireSocket.h"
#include "support/CaptureRecorder.h"
#include "support/CaptureTake.h"
#include "support/CommandOutput.h"
#include "support/CounterRamp.h"
#include "support/Eventually.h"
#include "support/PrivatePipeWire.h"
#include "support/PrivatePulse.h"
#include "support/ProcessMaps.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

namespace corbelle::platform {
namespace {

using namespace std::chrono_literals;
using test::CaptureRecorder;
using test::CounterRamp;

constexpr std::uint32_t kRate = test::PrivatePipeWire::kRate; // nothing resamples
constexpr const char* kNullSink = "corbelle_null";
constexpr const char* kDefaultSource = "corbelle_sine";
// Long enough for any of the server's answers, even under a thread checker.
constexpr auto kPatience = 20s;

std::uint32_t Frames(std::chrono::milliseconds time) {
  return static_cast<std::uint32_t>(time.count() * kRate / 1000);
}

using Take = test::CaptureTake;

std::string Command(const std::string& command) {
  std::string output = test::CommandOutput(command);
  while (!output.empty() && output.back() == '\n')
    output.pop_back();
  return output;
}

class WaveInPipeWireTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::PrivatePipeWire::Available()) GTEST_SKIP() << "PipeWire is not installed";
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
  }

  CaptureDevice ServerDevice() {
    std::vector<CaptureDevice> devices;
    std::string reason;
    EXPECT_TRUE(backend_.Scan(devices, reason)) << reason;
    return devices.empty() ? CaptureDevice{} : devices.front();
  }

  // Opens and starts a stream at sampleSpec; fails the test where it does not.
  Take Record(const SampleSpec& sampleSpec) {
    return Take::Start(backend_, ServerDevice(), sampleSpec);
  }

  void RecordTheNullSink() { source_->Set({std::string(kNullSink) + ".monitor", kNullSink}); }

  // Plays a ramp of time into the null sink, after a second of silence.
  void PlayRamp(std::chrono::milliseconds time) {
    const std::string file = files_.File("ramp.raw");
    ASSERT_TRUE(CounterRamp::Write(file, Frames(1s), Frames(time)));
    std::string error;
    ASSERT_TRUE(server_.Play(file, CounterRamp::kChannels, player_, &error)) << error;
  }

  // Until the ramp has been played and the takes hold what the monitor had of it by then.
  void AwaitRampEnd(const std::vector<Take*>& takes) {
    test::AwaitRampEnd(player_, takes, Frames(300ms), kPatience);
  }

  // The frames of the ramp a take holds, each as its number, from the ramp's first on.
  static std::vector<std::int64_t> RampOf(const Take& take, SampleFormat format) {
    const std::vector<std::int64_t> numbers =
        CounterRamp::Numbers(take.recorder->Copy().bytes, format);
    const std::size_t start = CounterRamp::Start(numbers);
    return {numbers.begin() + static_cast<std::ptrdiff_t>(start), numbers.end()};
  }

  // The id of the server's node of that name; empty when it has none.
  static std::string NodeId(const std::string& name) {
    return Command("pw-cli ls Node | awk '/^\\tid /{id=$2} /node.name = \"" + name +
                   "\"/{sub(\",\",\"\",id); print id}'");
  }

  test::PrivatePipeWire server_;
  test::TempDir files_;
  test::ChildDaemon player_{"pacat"};
  std::shared_ptr<ServerSource> source_ = std::make_shared<ServerSource>();
  PipeWireCaptureBackend backend_{source_};
};

TEST_F(WaveInPipeWireTest, ListsTheDaemonOnceAsTheServerDevice) {
  EXPECT_EQ(backend_.Name(), "PipeWire");
  EXPECT_TRUE(backend_.IsServer());
  std::vector<CaptureDevice> devices;
  std::string reason;
  ASSERT_TRUE(backend_.Scan(devices, reason)) << reason;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "PipeWire");
  EXPECT_EQ(devices[0].identity, "server");
  EXPECT_EQ(devices[0].kind, CaptureDeviceKind::Server);
  EXPECT_EQ(devices[0].channels, 2);
}

// The scan's client stays built, its modules loaded, so the stream opened after it does not load
// them again; a later scan connects anew on it.
TEST_F(WaveInPipeWireTest, AScanKeepsItsClientForTheStreamsAndTheNextScans) {
  std::vector<CaptureDevice> devices;
  std::string reason;
  ASSERT_TRUE(backend_.Scan(devices, reason)) << reason;
  EXPECT_TRUE(test::IsMapped("libpipewire-module-client-node.so"));
  RecordTheNullSink();
  {
    Take take = Record({SampleFormat::S16, kRate, 2});
    ASSERT_TRUE(take.HasFrames(1, kPatience));
  }
  EXPECT_TRUE(test::IsMapped("libpipewire-module-client-node.so"));
  devices.clear();
  EXPECT_TRUE(backend_.Scan(devices, reason)) << reason;
  EXPECT_EQ(devices.size(), 1u);
}

// Every format at once from the monitor of the null sink, which runs at the graph's own rate, so
// the server converts the samples but resamples nothing.
TEST_F(WaveInPipeWireTest, RecordsTheChosenMonitorBitExactInEveryFormatAndLeavesTheDefault) {
  RecordTheNullSink();
  const SampleFormat formats[] = {SampleFormat::S16, SampleFormat::S24In3, SampleFormat::S24In4,
                                  SampleFormat::S32, SampleFormat::F32};
  std::vector<Take> takes;
  for (SampleFormat format : formats)
    takes.push_back(Record({format, kRate, CounterRamp::kChannels}));
  constexpr auto kRamp = 1500ms; // more than 65536 frames: every 16-bit value on the left
  PlayRamp(kRamp);
  std::vector<Take*> waited;
  for (Take& take : takes)
    waited.push_back(&take);
  AwaitRampEnd(waited);

  for (std::size_t i = 0; i < takes.size(); ++i) {
    SCOPED_TRACE(std::string(InfoOf(formats[i]).name));
    const std::vector<std::int64_t> ramp = RampOf(takes[i], formats[i]);
    ASSERT_GE(ramp.size(), Frames(kRamp)) << "the ramp is not whole in the capture";
    std::size_t wrong = 0;
    for (std::uint32_t n = 0; n < Frames(kRamp); ++n)
      wrong += ramp[n] != n ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "frames that are not the ramp's, of " << Frames(kRamp);
    const CaptureRecorder::Record record = takes[i].recorder->Copy();
    EXPECT_TRUE(record.losses.empty());
    EXPECT_FALSE(record.partialFrames);
  }
  EXPECT_EQ(Command("pactl get-default-source"), kDefaultSource);
}

TEST_F(WaveInPipeWireTest, OpensAndDeliversEachChannelCount) {
  RecordTheNullSink();
  for (std::uint16_t channels : {1, 2, 6, 8}) {
    SCOPED_TRACE(channels);
    Take take = Record({SampleFormat::S16, kRate, channels});
    ASSERT_TRUE(take.HasFrames(Frames(200ms), kPatience));
    EXPECT_FALSE(take.recorder->Copy().partialFrames);
  }
}

// After a stop the stream starts again from what the source makes then, not from what the
// stream held for it meanwhile.
TEST_F(WaveInPipeWireTest, StopDropsWhatTheStreamHeldAndStartGoesOnFromNow) {
  RecordTheNullSink();
  const SampleSpec sampleSpec{SampleFormat::S16, kRate, CounterRamp::kChannels};
  Take stopped = Record(sampleSpec);
  Take clock = Record(sampleSpec); // runs throughout: the ramp's place at each moment
  constexpr auto kRamp = 5s;
  PlayRamp(kRamp);
  // The ramp's frame last recorded, or none before the ramp.
  const auto latest = [&](const Take& take) {
    const auto numbers = CounterRamp::Numbers(take.recorder->Copy().bytes, SampleFormat::S16);
    return numbers.empty() || numbers.back() >= Frames(kRamp) ? CounterRamp::kNone : numbers.back();
  };
  ASSERT_TRUE(test::Eventually([&] { return latest(stopped) > Frames(500ms); }, kPatience));
  stopped.stream->Stop();
  const std::uint64_t framesAtStop = stopped.recorder->Copy().Frames();
  const std::int64_t numberAtStop = latest(stopped);
  const std::int64_t gap = Frames(1s);
  ASSERT_TRUE(test::Eventually([&] { return latest(clock) > numberAtStop + gap; }, kPatience));
  ASSERT_EQ(stopped.stream->Start(), WaveIn::kOk);
  ASSERT_TRUE(stopped.HasFrames(framesAtStop + Frames(200ms), kPatience));

  const CaptureRecorder::Record record = stopped.recorder->Copy();
  const auto numbers = CounterRamp::Numbers(record.bytes, SampleFormat::S16);
  ASSERT_GT(numbers.size(), framesAtStop);
  EXPECT_LE(numbers[framesAtStop - 1], numberAtStop + Frames(100ms))
      << "frames came long after the stop";
  EXPECT_GE(numbers[framesAtStop], numberAtStop + gap)
      << "the first frame after the start is older than the start";
  EXPECT_TRUE(record.losses.empty()) << "a stop is no loss";
}

// The sink is called without a lock that the stream's owner needs: a sink that is slow to return
// holds up the stream's own thread alone.
TEST_F(WaveInPipeWireTest, ASinkThatDoesNotReturnHoldsUpNoCallOfTheOwner) {
  RecordTheNullSink();
  Take take = Record({SampleFormat::S16, kRate, 2});
  take.recorder->StallOnceAt(1, kPatience);
  ASSERT_TRUE(take.recorder->WaitUntil(
      [](const CaptureRecorder::Record& record) { return record.stalled; }, kPatience));
  take.stream->Stop();
  EXPECT_EQ(take.stream->Start(), WaveIn::kOk);
  EXPECT_TRUE(take.recorder->Copy().stalled) << "the owner's calls waited for the sink";
  take.recorder->Release();
}

// The graph drops the cycles a stalled reader cannot take and its clock goes on: the frames lost
// are said exactly where the ramp skips them, and the capture goes on.
TEST_F(WaveInPipeWireTest, FramesDroppedForAStalledReaderAreCountedWhereTheyAreMissing) {
  RecordTheNullSink();
  const SampleSpec sampleSpec{SampleFormat::S16, kRate, CounterRamp::kChannels};
  Take take = Record(sampleSpec);
  constexpr auto kStall = 600ms; // far longer than the few buffers the graph gives a stream
  take.recorder->StallOnceAt(Frames(2500ms), kStall); // past the lead-in
  constexpr auto kRamp = 4s;
  PlayRamp(kRamp);
  AwaitRampEnd({&take});

  const CaptureRecorder::Record record = take.recorder->Copy();
  const auto numbers = CounterRamp::Numbers(record.bytes, SampleFormat::S16);
  ASSERT_LT(CounterRamp::Start(numbers), numbers.size());
  const std::vector<FrameLoss> jumps = CounterRamp::Skips(numbers, Frames(kRamp));
  ASSERT_EQ(jumps.size(), 1u) << "the ramp should skip once, after the stall";
  EXPECT_GT(jumps[0].frames, Frames(kStall) / 2);
  EXPECT_LT(jumps[0].frames, Frames(kStall) * 2);
  EXPECT_EQ(record.losses, jumps);
  EXPECT_EQ(record.failures, 0);
}

TEST_F(WaveInPipeWireTest, ADaemonKilledMidStreamFailsWithinASecond) {
  RecordTheNullSink();
  const SampleSpec sampleSpec{SampleFormat::S16, kRate, 2};
  Take take = Record(sampleSpec);
  ASSERT_TRUE(take.HasFrames(1, kPatience));
  server_.Kill();
  ASSERT_TRUE(take.HasFailed(1s)) << "no failure within a second of the daemon's end";
  take.stream->Stop();
  EXPECT_EQ(take.stream->Start(), WaveIn::kError);
  const CaptureRecorder::Record record = take.recorder->Copy();
  EXPECT_EQ(record.failures, 1);
  EXPECT_NE(record.reason.find("PipeWire daemon went away"), std::string::npos) << record.reason;
  EXPECT_FALSE(record.deliveredAfterFailure);
  take.stream.reset(); // and the stream of a dead daemon is taken apart at once
  std::unique_ptr<CaptureStream> stream;
  CaptureDevice device;
  device.identity = "server";
  EXPECT_EQ(backend_.Open(device, sampleSpec, take.recorder, stream), WaveIn::kError);
}

// A stopped daemon takes connections but answers nothing: every call gives up in its time, and
// the stream of that daemon is taken apart all the same.
TEST_F(WaveInPipeWireTest, AStoppedDaemonHoldsNoCallForLong) {
  RecordTheNullSink();
  Take take = Record({SampleFormat::S16, kRate, 2});
  ASSERT_TRUE(take.HasFrames(1, kPatience));
  ASSERT_EQ(kill(server_.Pid(), SIGSTOP), 0);
  std::vector<CaptureDevice> devices;
  std::string reason;
  EXPECT_FALSE(backend_.Scan(devices, reason));
  EXPECT_EQ(reason, "no PipeWire daemon answers");
  std::unique_ptr<CaptureStream> other;
  CaptureDevice device;
  device.identity = "server";
  EXPECT_EQ(backend_.Open(device, {SampleFormat::S16, kRate, 2},
                          std::make_shared<CaptureRecorder>(4), other),
            WaveIn::kError);
  take.stream->Stop();
  take.stream.reset();
  kill(server_.Pid(), SIGCONT);
}

TEST_F(WaveInPipeWireTest, OpenRefusesFormatsAndSourcesItCannotRecord) {
  const CaptureDevice device = ServerDevice();
  auto recorder = std::make_shared<CaptureRecorder>(4);
  std::unique_ptr<CaptureStream> stream;
  for (const SampleSpec& sampleSpec :
       {SampleSpec{SampleFormat::S16, kRate, 0}, SampleSpec{SampleFormat::S16, kRate, 9},
        SampleSpec{SampleFormat::S16, 0, 2}, SampleSpec{static_cast<SampleFormat>(99), kRate, 2}})
    EXPECT_EQ(backend_.Open(device, sampleSpec, recorder, stream), WaveIn::kBadFormat);
  source_->Set({"corbelle_nowhere", ""});
  EXPECT_EQ(backend_.Open(device, {SampleFormat::S16, kRate, 2}, recorder, stream),
            WaveIn::kBadDeviceId);
  RecordTheNullSink();
  CaptureDevice stranger = device;
  stranger.identity = "hw:7";
  EXPECT_EQ(backend_.Open(stranger, {SampleFormat::S16, kRate, 2}, recorder, stream),
            WaveIn::kBadDeviceId);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(recorder->Copy().bytes.size(), 0u);
}

// A second source, made for the test, that gives out what the null sink plays.
class WaveInPipeWireSourceTest : public WaveInPipeWireTest {
protected:
  static constexpr const char* kSource = "corbelle_virtual";

  void SetUp() override {
    WaveInPipeWireTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Command(std::string("pw-cli create-node adapter '{ factory.name = support.null-audio-sink "
                        "node.name = ") +
            kSource +
            " media.class = Audio/Source/Virtual audio.position = [ FL FR ] "
            "object.linger = true }'");
    // The session manager knows the source once the server's PulseAudio side lists it.
    ASSERT_TRUE(test::Eventually([] {
      return Command("pactl list short sources").find(kSource) != std::string::npos;
    })) << server_.Log();
    for (const char* channel : {"FL", "FR"})
      ASSERT_EQ(Command(std::string("pw-link ") + kNullSink + ":monitor_" + channel + " " +
                        kSource + ":input_" + channel),
                "");
  }

  // Records the ramp the source gives out, and checks it came whole.
  void ExpectTheRamp() {
    const SampleSpec sampleSpec{SampleFormat::S16, kRate, CounterRamp::kChannels};
    Take take = Record(sampleSpec);
    constexpr auto kRamp = 500ms;
    PlayRamp(kRamp);
    AwaitRampEnd({&take});
    const std::vector<std::int64_t> ramp = RampOf(take, sampleSpec.format);
    ASSERT_GE(ramp.size(), Frames(kRamp)) << "the source's ramp is not in the capture";
    EXPECT_EQ(ramp[Frames(kRamp) - 1], Frames(kRamp) - 1);
  }
};

TEST_F(WaveInPipeWireSourceTest, RecordsTheChosenSourceAndLeavesTheDefault) {
  source_->Set({kSource, ""});
  ExpectTheRamp();
  EXPECT_EQ(Command("pactl get-default-source"), kDefaultSource);
}

TEST_F(WaveInPipeWireSourceTest, RecordsTheServersDefaultSourceWhenNoneIsChosen) {
  Command(std::string("pactl set-default-source ") + kSource);
  ASSERT_TRUE(test::Eventually([] { return Command("pactl get-default-source") == kSource; }));
  ExpectTheRamp();
}

// The session manager removes the stream of a source destroyed under it, rather than move it
// to another.
TEST_F(WaveInPipeWireSourceTest, ASourceDestroyedMidStreamFailsWithinASecond) {
  source_->Set({kSource, ""});
  Take take = Record({SampleFormat::S16, kRate, 2});
  ASSERT_TRUE(take.HasFrames(1, kPatience));
  const std::string id = NodeId(kSource);
  ASSERT_FALSE(id.empty());
  Command("pw-cli destroy " + id);
  ASSERT_TRUE(take.HasFailed(1s)) << "no failure within a second of the source's end";
  EXPECT_TRUE(test::Eventually([] { return NodeId("corbelle").empty(); }))
      << "the stream stayed, moved to another source";
  const CaptureRecorder::Record record = take.recorder->Copy();
  EXPECT_EQ(record.failures, 1);
  EXPECT_NE(record.reason.find("source went away"), std::string::npos) << record.reason;
  EXPECT_FALSE(record.deliveredAfterFailure);
  EXPECT_EQ(take.stream->Start(), WaveIn::kError);
}

// Without a PipeWire daemon: none at all, or a PulseAudio daemon alone.
class NoPipeWireTest : public ::testing::Test {
protected:
  void PointAt(const std::string& runtimeDir) {
    environment_.Set("PIPEWIRE_RUNTIME_DIR", runtimeDir);
    environment_.Set("XDG_RUNTIME_DIR", runtimeDir);
    environment_.Unset("PIPEWIRE_REMOTE");
  }
  void ExpectNoDaemon() {
    std::vector<CaptureDevice> devices;
    std::string reason;
    EXPECT_FALSE(backend_.Scan(devices, reason));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(reason, "no PipeWire daemon answers");
    std::unique_ptr<CaptureStream> stream;
    CaptureDevice device;
    device.identity = "server";
    EXPECT_EQ(backend_.Open(device, {SampleFormat::S16, kRate, 2},
                            std::make_shared<CaptureRecorder>(4), stream),
              WaveIn::kError);
  }

  test::ScopedEnv environment_;
  PipeWireCaptureBackend backend_{std::make_shared<ServerSource>()};
};

TEST_F(NoPipeWireTest, WithNoDaemonScanAndOpenAnswerAtOnce) {
  test::TempDir empty;
  PointAt(empty.Path());
  ExpectNoDaemon();
}

// Where no socket is, the library is not even set up (its support plugin stays unloaded).
TEST_F(NoPipeWireTest, WithNoSocketTheScanSetsUpNoClient) {
  if (std::filesystem::exists("/run/pipewire/pipewire-0"))
    GTEST_SKIP() << "a system PipeWire daemon has its socket in /run/pipewire";
  test::TempDir empty;
  PointAt(empty.Path());
  std::vector<CaptureDevice> devices;
  std::string reason;
  EXPECT_FALSE(backend_.Scan(devices, reason));
  EXPECT_EQ(reason, "no PipeWire daemon answers");
  EXPECT_FALSE(test::IsMapped("libspa-support.so"));
}

TEST_F(NoPipeWireTest, APulseAudioDaemonIsNoPipeWireDaemon) {
  test::PrivatePulse pulse;
  std::string error;
  ASSERT_TRUE(pulse.Start(&error)) << error;
  PointAt(pulse.Directory() + "/runtime");
  ExpectNoDaemon();
}

// The places libpipewire looks for its daemon's socket, as the library itself tries them.
TEST(PipeWireSocketTest, ListsThePlacesTheLibraryTriesInItsOrder) {
  using Variables = std::map<std::string, std::string>;
  const struct {
    Variables variables;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, {"/run/pipewire/pipewire-0"}},
      {{{"XDG_RUNTIME_DIR", "/x"}}, {"/x/pipewire-0", "/run/pipewire/pipewire-0"}},
      {{{"XDG_RUNTIME_DIR", "/x"}, {"PIPEWIRE_RUNTIME_DIR", "/p"}},
       {"/p/pipewire-0", "/run/pipewire/pipewire-0"}},
      {{{"USERPROFILE", "/u"}}, {"/u/pipewire-0", "/run/pipewire/pipewire-0"}},
      {{{"XDG_RUNTIME_DIR", "/x"}, {"PIPEWIRE_REMOTE", "other"}},
       {"/x/other", "/run/pipewire/other"}},
      {{{"XDG_RUNTIME_DIR", "/x"}, {"PIPEWIRE_REMOTE", ""}},
       {"/x/pipewire-0", "/run/pipewire/pipewire-0"}},
      {{{"XDG_RUNTIME_DIR", "/x"}, {"PIPEWIRE_REMOTE", "/s/socket"}}, {"/s/socket"}},
      // A list of remotes is for a later library: the scan then asks the daemon.
      {{{"PIPEWIRE_REMOTE", "[ \"a\" ]"}}, {}},
  };
  for (const auto& c : cases) {
    const auto environment = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.variables.find(name);
      return it != c.variables.end() ? std::optional<std::string>(it->second) : std::nullopt;
    };
    EXPECT_EQ(PipeWireSocket::Paths(environment), c.paths) << ::testing::PrintToString(c.variables);
  }
}

// The graph's clock against the buffers that came.
TEST(PipeWireClockGapsTest, CountsTheCyclesNoBufferBrought) {
  using Clock = PipeWireClockGaps::Clock;
  PipeWireClockGaps gaps(48000);
  EXPECT_EQ(gaps.Missing(1024, Clock{5000, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(1024, Clock{6024, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(1024, std::nullopt), 0u);             // a buffer whose cycle is not known
  EXPECT_EQ(gaps.Missing(1024, Clock{9096, 1, 48000}), 1024u); // the cycle at 8072 dropped
  EXPECT_EQ(gaps.Missing(1024, Clock{10120, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(1020, Clock{11146, 1, 48000}), 0u); // a resampler's few frames
  EXPECT_EQ(gaps.Missing(1024, Clock{100, 1, 48000}), 0u);   // a clock that starts again
  EXPECT_EQ(gaps.Missing(1024, Clock{1124, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(1024, Clock{7000, 1, 44100}), 0u); // another graph rate
  EXPECT_EQ(gaps.Missing(1024, Clock{8024, 1, 44100}), 0u);
  gaps.Restart(); // a pause: the graph ran on without the stream
  EXPECT_EQ(gaps.Missing(1024, Clock{50000, 1, 44100}), 0u);
  EXPECT_EQ(gaps.Missing(1024, Clock{51024, 1, 44100}), 0u);
}

TEST(PipeWireClockGapsTest, ConvertsTheGraphsTicksToTheStreamsRate) {
  using Clock = PipeWireClockGaps::Clock;
  PipeWireClockGaps gaps(44100); // a stream resampled from a 48 kHz graph
  EXPECT_EQ(gaps.Missing(941, Clock{0, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(941, Clock{1024, 1, 48000}), 0u);
  EXPECT_EQ(gaps.Missing(941, Clock{2048 + 48000, 1, 48000}), 44100u);
}

} // namespace
} // namespace corbelle::platform
