// The PipeWire capture backend against a private PipeWire server: what it finds, what it
// records, bit for bit, and how it reports what it lost.
#include "platform/wavein/PipeWireCaptureBackend.h"
#include "platform/wavein/PipeWireClockGaps.h"
#include "support/ChildDaemon.h"
#include "support/CommandOutput.h"
#include "support/Eventually.h"
#include "support/PrivatePipeWire.h"
#include "support/PrivatePulse.h"
#include "support/ScopedEnv.h"
#include "support/Signals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace corbelle::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kGraphRate = 48000; // the private server's clock, so nothing resamples
constexpr char kNullSink[] = "corbelle_null";
constexpr char kDefaultSource[] = "corbelle_sine";

// What a stream hands over, for a test to wait on and look at.
class RecordingSink final : public CaptureSink {
public:
  struct State {
    std::vector<std::byte> bytes;
    std::uint64_t lost = 0;
    std::vector<std::pair<std::size_t, std::uint64_t>> losses; // bytes before, frames
    int failures = 0;
    std::string reason;
    bool deliveredAfterFailure = false;
  };

  void Deliver(std::span<const std::byte> frames) override {
    std::chrono::milliseconds stall{0};
    {
      std::lock_guard lock(mutex_);
      state_.bytes.insert(state_.bytes.end(), frames.begin(), frames.end());
      if (state_.failures > 0) state_.deliveredAfterFailure = true;
      std::swap(stall, stallOnce_);
    }
    changed_.notify_all();
    // A reader that falls behind for longer than the graph's buffers last.
    if (stall.count() > 0) std::this_thread::sleep_for(stall);
  }
  void Lost(std::uint64_t frames) override {
    {
      std::lock_guard lock(mutex_);
      state_.losses.emplace_back(state_.bytes.size(), frames);
      state_.lost += frames;
    }
    changed_.notify_all();
  }
  void Failed(const std::string& reason) override {
    {
      std::lock_guard lock(mutex_);
      ++state_.failures;
      state_.reason = reason;
    }
    changed_.notify_all();
  }

  // Waits until what came holds; false when the time is up first.
  bool WaitUntil(const std::function<bool(const State&)>& condition,
                 std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return condition(state_); });
  }
  bool WaitForBytes(std::size_t count) {
    return WaitUntil([&](const State& s) { return s.bytes.size() >= count; });
  }
  void StallOnce(std::chrono::milliseconds stall) {
    std::lock_guard lock(mutex_);
    stallOnce_ = stall;
  }
  State Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_;
  std::chrono::milliseconds stallOnce_{0};
};

// A 16-bit stereo wave file of samples, for the server's player.
void WriteWave(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.put(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out << "RIFF";
  put(36 + dataBytes, 4);
  out << "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(kGraphRate, 4);
  put(kGraphRate * 4, 4);
  put(4, 2);
  put(16, 2);
  out << "data";
  put(dataBytes, 4);
  for (std::int16_t sample : samples)
    put(static_cast<std::uint16_t>(sample), 2);
}

// Whether 16-bit samples recorded hold those samples, in a row.
std::function<bool(const RecordingSink::State&)> Holds(const std::vector<std::int16_t>& wanted) {
  return [&wanted](const RecordingSink::State& s) {
    std::vector<std::int16_t> samples(s.bytes.size() / 2);
    std::memcpy(samples.data(), s.bytes.data(), samples.size() * 2);
    return std::search(samples.begin(), samples.end(), wanted.begin(), wanted.end()) !=
           samples.end();
  };
}

class PipeWireCaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::PrivatePipeWire::Available()) GTEST_SKIP() << "PipeWire is not installed";
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
  }

  WaveInStatus Open(const SampleSpec& spec) {
    std::vector<CaptureDevice> devices;
    std::string reason;
    EXPECT_TRUE(backend_.Scan(devices, reason)) << reason;
    if (devices.empty()) return WaveIn::kBadDeviceId;
    return backend_.Open(devices.front(), spec, sink_, stream_);
  }

  void RecordTheNullSink() { source_->Set({std::string(kNullSink) + ".monitor", kNullSink}); }

  // Starts playing samples (16-bit stereo) into the null sink with the server's own player.
  void StartPlaying(std::vector<std::int16_t> samples) {
    // The player leaves out its last part-filled cycle; what it drops must be silence.
    samples.resize(samples.size() + 2 * kGraphRate / 5);
    const std::string file = files_.File("played.wav");
    WriteWave(file, samples);
    std::string error;
    ASSERT_TRUE(player_.Start("/usr/bin/pw-play", {"pw-play", "--target", kNullSink, file},
                              server_.Environment(), files_.File("player.log"), &error))
        << error;
  }
  void Play(const std::vector<std::int16_t>& samples) {
    StartPlaying(samples);
    ASSERT_TRUE(test::Eventually([&] { return player_.Ended(); }, 10s)) << "the player did not end";
  }

  // The id of the server's node of that name; empty when it has none.
  static std::string NodeId(const std::string& name) {
    return test::CommandOutput("pw-cli ls Node | awk '/^\\tid /{id=$2} /node.name = \"" + name +
                               "\"/{sub(\",\",\"\",id); print id}'");
  }

  test::PrivatePipeWire server_;
  test::TempDir files_;
  test::ChildDaemon player_{"pw-play"};
  std::shared_ptr<ServerSource> source_ = std::make_shared<ServerSource>();
  PipeWireCaptureBackend backend_{source_};
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::unique_ptr<CaptureStream> stream_;
};

TEST_F(PipeWireCaptureTest, ScanListsTheDaemonAsOneServerDevice) {
  std::vector<CaptureDevice> devices;
  std::string reason;
  ASSERT_TRUE(backend_.Scan(devices, reason)) << reason;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "PipeWire");
  EXPECT_EQ(devices[0].identity, "server");
  EXPECT_EQ(devices[0].kind, CaptureDeviceKind::Server);
  EXPECT_EQ(devices[0].channels, 2);
  EXPECT_EQ(backend_.Name(), "PipeWire");
  EXPECT_TRUE(backend_.IsServer());
}

// One sample format: the value each 16-bit sample played comes back as, and how to read one.
struct FormatCase {
  SampleFormat format;
  double (*expected)(std::int16_t);
  double (*read)(const std::byte*);
};

std::int32_t LittleEndian(const std::byte* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= std::to_integer<std::uint32_t>(p[i]) << (8 * i);
  const int unused = 32 - 8 * bytes; // sign-extends a 3-byte sample
  return static_cast<std::int32_t>(value << unused) >> unused;
}

const FormatCase kFormats[] = {
    {SampleFormat::S16, [](std::int16_t v) { return static_cast<double>(v); },
     [](const std::byte* p) { return double(LittleEndian(p, 2)); }},
    {SampleFormat::S24In3, [](std::int16_t v) { return v * 256.0; },
     [](const std::byte* p) { return double(LittleEndian(p, 3)); }},
    {SampleFormat::S24In4, [](std::int16_t v) { return v * 256.0; },
     [](const std::byte* p) { return double(LittleEndian(p, 4)); }},
    {SampleFormat::S32, [](std::int16_t v) { return v * 65536.0; },
     [](const std::byte* p) { return double(LittleEndian(p, 4)); }},
    {SampleFormat::F32, [](std::int16_t v) { return double{v / 32768.0f}; },
     [](const std::byte* p) {
       float value = 0;
       std::memcpy(&value, p, sizeof value);
       return double{value};
     }},
};

void PrintTo(const FormatCase& row, std::ostream* out) { *out << InfoOf(row.format).name; }

class PipeWireFormatTest : public PipeWireCaptureTest,
                           public ::testing::WithParamInterface<FormatCase> {};

// A ramp through every 16-bit value played into the null sink comes back from its monitor
// sample for sample, in each format the value that 16-bit sample is there.
TEST_P(PipeWireFormatTest, TheNullSinksMonitorGivesBackARampExactly) {
  const FormatCase& row = GetParam();
  const SampleSpec spec{row.format, kGraphRate, 2};
  const std::vector<std::int16_t> ramp = test::Ramp(2 * 40000, 1); // 0.83 s, 1 first
  RecordTheNullSink();
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes())) << "nothing came before the ramp";
  Play(ramp);

  const std::size_t sampleBytes = InfoOf(row.format).bytes;
  std::vector<double> samples;
  ASSERT_TRUE(sink_->WaitUntil([&](const RecordingSink::State& s) {
    samples.clear();
    for (std::size_t i = 0; i + sampleBytes <= s.bytes.size(); i += sampleBytes)
      samples.push_back(row.read(&s.bytes[i]));
    const auto first = std::find_if(samples.begin(), samples.end(), [](double v) { return v; });
    return samples.end() - first >= static_cast<std::ptrdiff_t>(ramp.size());
  })) << "the ramp did not come whole";
  stream_->Stop();

  const auto first = std::find_if(samples.begin(), samples.end(), [](double v) { return v; });
  ASSERT_EQ((first - samples.begin()) % 2, 0) << "the ramp starts on the right channel";
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < ramp.size(); ++i)
    if (first[static_cast<std::ptrdiff_t>(i)] != row.expected(ramp[i]) && wrong++ < 5)
      ADD_FAILURE() << "sample " << i << " of the ramp is " << first[static_cast<std::ptrdiff_t>(i)]
                    << ", not " << row.expected(ramp[i]);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(sink_->Snapshot().lost, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PipeWireFormatTest, ::testing::ValuesIn(kFormats));

TEST_F(PipeWireCaptureTest, OpensOneToEightChannelsAndDeliversWholeFrames) {
  for (std::uint16_t channels : {1, 2, 6, 8}) {
    SCOPED_TRACE(testing::Message() << channels << " channels");
    const SampleSpec spec{SampleFormat::S16, kGraphRate, channels};
    sink_ = std::make_shared<RecordingSink>();
    stream_.reset();
    RecordTheNullSink();
    ASSERT_EQ(Open(spec), WaveIn::kOk);
    ASSERT_EQ(stream_->Start(), WaveIn::kOk);
    ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes() * kGraphRate / 10));
    stream_->Stop();
    EXPECT_EQ(sink_->Snapshot().bytes.size() % spec.FrameBytes(), 0u);
  }
}

TEST_F(PipeWireCaptureTest, RefusesAFormatItCannotOpenAndASourceThatIsNotThere) {
  for (const SampleSpec& spec :
       {SampleSpec{SampleFormat::S16, kGraphRate, 0}, SampleSpec{SampleFormat::S16, kGraphRate, 9},
        SampleSpec{SampleFormat::S16, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << spec.channels << " channels at " << spec.rate);
    EXPECT_EQ(Open(spec), WaveIn::kBadFormat);
    EXPECT_EQ(stream_, nullptr);
  }
  source_->Set({"corbelle_nowhere", ""});
  EXPECT_EQ(Open({SampleFormat::S16, kGraphRate, 2}), WaveIn::kBadDeviceId);
  EXPECT_EQ(stream_, nullptr);
}

// A second source, made for the test, that gives out what the null sink plays.
class PipeWireSourceTest : public PipeWireCaptureTest {
protected:
  static constexpr char kSource[] = "corbelle_virtual";

  void SetUp() override {
    PipeWireCaptureTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    test::CommandOutput(std::string("pw-cli create-node adapter '{ factory.name = "
                                    "support.null-audio-sink node.name = ") +
                        kSource +
                        " media.class = Audio/Source/Virtual audio.position = [ FL FR ] "
                        "object.linger = true }'");
    // The session manager knows the source once the server's PulseAudio side lists it.
    ASSERT_TRUE(test::Eventually([] {
      return test::CommandOutput("pactl list short sources").find(kSource) != std::string::npos;
    })) << server_.Log();
    for (const char* channel : {"FL", "FR"})
      ASSERT_EQ(test::CommandOutput(std::string("pw-link ") + kNullSink + ":monitor_" + channel +
                                    " " + kSource + ":input_" + channel),
                "");
  }
};

TEST_F(PipeWireSourceTest, RecordsTheDefaultSourceAndStartsAgainAfterStop) {
  // This test's default: the source whose signal the test knows.
  test::CommandOutput(std::string("pactl set-default-source ") + kSource);
  ASSERT_TRUE(test::Eventually([] {
    return test::CommandOutput("pactl get-default-source") == std::string(kSource) + "\n";
  }));
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  EXPECT_EQ(sink_->Snapshot().bytes.size(), 0u) << "delivered before Start";
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes()));
  const std::vector<std::int16_t> ramp = test::Ramp(2 * 24000, 1);
  Play(ramp);
  EXPECT_TRUE(sink_->WaitUntil(Holds(ramp))) << "the ramp fed to the default source did not come";
  stream_->Stop();
  const std::size_t stopped = sink_->Snapshot().bytes.size();
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  EXPECT_TRUE(sink_->WaitForBytes(stopped + spec.FrameBytes() * kGraphRate / 4))
      << "nothing came after the second Start";
  EXPECT_EQ(sink_->Snapshot().lost, 0u);
}

TEST_F(PipeWireSourceTest, RecordsTheChosenSourceAndLeavesTheDefaultAlone) {
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  const std::vector<std::int16_t> ramp = test::Ramp(2 * 24000, 1);
  source_->Set({kSource, ""});
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes()));
  Play(ramp);
  ASSERT_TRUE(sink_->WaitUntil(Holds(ramp))) << "the ramp fed to the chosen source did not come";
  stream_->Stop();
  EXPECT_EQ(test::CommandOutput("pactl get-default-source"), std::string(kDefaultSource) + "\n");
}

TEST_F(PipeWireSourceTest, ASourceRemovedMidTakeFailsTheStreamOnce) {
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  source_->Set({kSource, ""});
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes() * kGraphRate / 10));
  const std::string id = NodeId(kSource);
  ASSERT_FALSE(id.empty());
  test::CommandOutput("pw-cli destroy " + id);
  EXPECT_TRUE(sink_->WaitUntil([](const RecordingSink::State& s) { return s.failures > 0; }, 1s))
      << "no failure within a second of the source going away";
  const std::size_t atFailure = sink_->Snapshot().bytes.size();
  EXPECT_TRUE(test::Eventually([&] { return NodeId("corbelle").empty(); }))
      << "the stream stayed behind: " << NodeId("corbelle");
  const RecordingSink::State state = sink_->Snapshot();
  EXPECT_EQ(state.failures, 1);
  EXPECT_EQ(state.bytes.size(), atFailure);
  EXPECT_FALSE(state.deliveredAfterFailure);
  EXPECT_EQ(stream_->Start(), WaveIn::kError);
}

TEST_F(PipeWireCaptureTest, ADaemonKilledMidTakeFailsTheStreamWithinASecond) {
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  RecordTheNullSink();
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes() * kGraphRate / 10));
  server_.Kill();
  EXPECT_TRUE(sink_->WaitUntil([](const RecordingSink::State& s) { return s.failures > 0; }, 1s))
      << "no failure within a second of the daemon's death";
  const RecordingSink::State state = sink_->Snapshot();
  EXPECT_EQ(state.failures, 1);
  EXPECT_NE(state.reason.find("PipeWire"), std::string::npos) << state.reason;
  EXPECT_FALSE(state.deliveredAfterFailure);
  stream_->Stop();
  // Closing with the daemon gone returns: the test ends.
  stream_.reset();
  // A daemon that is gone opens nothing.
  EXPECT_EQ(backend_.Open({}, spec, sink_, stream_), WaveIn::kBadDeviceId);
}

// A ramp played while the reader stalls: every step of the ramp recorded is one frame, but where
// the stream said frames were lost, and there the ramp skips exactly those.
TEST_F(PipeWireCaptureTest, AStalledReaderLosesFramesWhereTheyAreMissingAndTheTakeGoesOn) {
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  RecordTheNullSink();
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes())) << "nothing came before the ramp";
  StartPlaying(test::Ramp(2 * 3 * kGraphRate, 1)); // 3 s, odd values on the left
  ASSERT_TRUE(sink_->WaitUntil([](const RecordingSink::State& s) {
    return std::any_of(s.bytes.begin(), s.bytes.end(),
                       [](std::byte b) { return b != std::byte{}; });
  })) << "the ramp did not come";
  // Far longer than the few buffers the graph gives a stream.
  sink_->StallOnce(600ms);
  ASSERT_TRUE(test::Eventually([&] { return player_.Ended(); }, 10s)) << "the player did not end";
  ASSERT_TRUE(
      sink_->WaitForBytes(sink_->Snapshot().bytes.size() + spec.FrameBytes() * kGraphRate / 5))
      << "the take did not go on";
  stream_->Stop();

  const RecordingSink::State state = sink_->Snapshot();
  std::vector<std::int16_t> left(state.bytes.size() / spec.FrameBytes());
  for (std::size_t f = 0; f < left.size(); ++f)
    std::memcpy(&left[f], &state.bytes[f * spec.FrameBytes()], 2);
  std::vector<std::uint64_t> lostBefore(left.size() + 1);
  for (const auto& [bytes, frames] : state.losses)
    lostBefore[bytes / spec.FrameBytes()] += frames;
  const auto start = static_cast<std::size_t>(
      std::find_if(left.begin(), left.end(), [](std::int16_t v) { return v != 0; }) - left.begin());
  std::size_t wrong = 0;
  std::size_t f = start + 1;
  for (; f < left.size() && left[f] != 0; ++f) {
    const auto step = static_cast<std::uint16_t>(left[f] - left[f - 1]);
    const auto expected = static_cast<std::uint16_t>(2 * (1 + lostBefore[f]));
    if (step != expected && wrong++ < 5)
      ADD_FAILURE() << "frame " << f - start << " of the ramp steps by " << step
                    << " frames' worth, "
                    << "not " << expected;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_LT(f, left.size()) << "the ramp's end did not come";
  // About the stall, less what the graph's buffers held meanwhile.
  EXPECT_GT(state.lost, kGraphRate * 3 / 10);
  EXPECT_LT(state.lost, kGraphRate * 12 / 10);
  EXPECT_EQ(state.failures, 0);
}

// A daemon stopped by a signal accepts connections and answers nothing: a scan, an open and the
// close of a running stream each give up on it (the test ends).
TEST_F(PipeWireCaptureTest, ADaemonThatHangsHoldsUpNoCall) {
  const SampleSpec spec{SampleFormat::S16, kGraphRate, 2};
  RecordTheNullSink();
  ASSERT_EQ(Open(spec), WaveIn::kOk);
  ASSERT_EQ(stream_->Start(), WaveIn::kOk);
  ASSERT_TRUE(sink_->WaitForBytes(spec.FrameBytes()));
  ASSERT_EQ(kill(server_.Pid(), SIGSTOP), 0);
  std::vector<CaptureDevice> devices;
  std::string reason;
  EXPECT_FALSE(backend_.Scan(devices, reason));
  EXPECT_EQ(reason, "no PipeWire daemon answers");
  EXPECT_TRUE(devices.empty());
  std::unique_ptr<CaptureStream> another;
  EXPECT_EQ(backend_.Open({}, spec, sink_, another), WaveIn::kError);
  EXPECT_EQ(another, nullptr);
  stream_->Stop();
  stream_.reset();
  ASSERT_EQ(kill(server_.Pid(), SIGCONT), 0);
}

// Without a PipeWire daemon: none at all, or a PulseAudio daemon alone.
class NoPipeWireTest : public ::testing::Test {
protected:
  bool Scan(const std::string& runtimeDir, std::string& reason) {
    environment_.Set("PIPEWIRE_RUNTIME_DIR", runtimeDir);
    environment_.Set("XDG_RUNTIME_DIR", runtimeDir);
    environment_.Unset("PIPEWIRE_REMOTE");
    std::vector<CaptureDevice> devices;
    const bool found = backend_.Scan(devices, reason);
    EXPECT_TRUE(devices.empty());
    return found;
  }

  test::ScopedEnv environment_;
  PipeWireCaptureBackend backend_{std::make_shared<ServerSource>()};
};

TEST_F(NoPipeWireTest, ScanWithNoDaemonIsFalse) {
  test::TempDir empty;
  std::string reason;
  EXPECT_FALSE(Scan(empty.Path(), reason));
  EXPECT_EQ(reason, "no PipeWire daemon answers");
}

TEST_F(NoPipeWireTest, ScanWithAPulseAudioDaemonAloneIsFalse) {
  test::PrivatePulse pulse;
  std::string error;
  ASSERT_TRUE(pulse.Start(&error)) << error;
  std::string reason;
  EXPECT_FALSE(Scan(pulse.Directory() + "/runtime", reason));
  EXPECT_EQ(reason, "no PipeWire daemon answers");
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
