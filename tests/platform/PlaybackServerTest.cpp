// The playback backends against private sound servers: what reaches the null sink's monitor,
// recorded by the PulseAudio capture stream, when a tone is played, paused and played on.
#include "platform/audio/playback/AlsaPlaybackStream.h"
#include "platform/audio/playback/PipeWirePlaybackStream.h"
#include "platform/audio/playback/PulsePlaybackStream.h"
#include "platform/audio/wavein/PulseCaptureStream.h"
#include "support/CaptureRecorder.h"
#include "support/Eventually.h"
#include "support/PrivatePipeWire.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>

namespace corbelle::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;
constexpr double kLevel = 0.5;
constexpr std::uint16_t kChannels = 2;

// A tone of a length, at kLevel in both channels.
class Tone final : public PlaybackSource {
public:
  Tone(std::uint32_t rate, std::int64_t frames) : rate_(rate), frames_(frames) {}
  std::size_t Fill(std::span<float> out) override {
    std::lock_guard lock(mutex_);
    std::size_t filled = 0;
    for (; filled < out.size() / kChannels && at_ < frames_; ++filled, ++at_)
      for (std::uint16_t c = 0; c < kChannels; ++c)
        out[filled * kChannels + c] = static_cast<float>(
            kLevel * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(at_) / rate_));
    return filled;
  }

private:
  std::mutex mutex_;
  std::uint32_t rate_;
  std::int64_t frames_;
  std::int64_t at_ = 0;
};

// The stretches of a recording of 16-bit stereo: how many frames carry the tone, its peak.
struct Heard {
  std::int64_t loudFrames = 0;
  int peak = 0;
  std::int64_t silentTail = 0; // frames of silence since the last loud one
};

Heard Listen(const test::CaptureRecorder::Record& record) {
  Heard heard;
  std::vector<std::int16_t> samples(record.bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), record.bytes.data(), samples.size() * 2);
  // A frame is loud where the tone has a crest within 60 frames of it (440 Hz: every 100 to 109).
  const std::size_t frames = samples.size() / kChannels;
  for (std::size_t f = 0; f < frames; ++f) {
    int loudest = 0;
    for (std::size_t g = f >= 60 ? f - 60 : 0; g < std::min(frames, f + 60); g += 5)
      loudest = std::max(loudest, std::abs(static_cast<int>(samples[g * kChannels])));
    heard.peak = std::max(heard.peak, std::abs(static_cast<int>(samples[f * kChannels])));
    if (loudest > 8000) {
      ++heard.loudFrames;
      heard.silentTail = 0;
    } else {
      ++heard.silentTail;
    }
  }
  return heard;
}

struct Backend {
  const char* name;
  bool pipewire; // the server it plays to: PipeWire's, or PulseAudio
  decltype(&PulsePlaybackStream::Open) open;
};

const Backend kBackends[] = {
    {"PulseAudio", false, &PulsePlaybackStream::Open},
    {"PipeWire", true, &PipeWirePlaybackStream::Open},
    {"PulseAudioOfPipeWire", true, &PulsePlaybackStream::Open},
    {"AlsaThroughPulseAudio", false, &AlsaPlaybackStream::Open},
};

class PlaybackServerTest : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    std::string error;
    if (GetParam().pipewire) {
      if (!test::PrivatePipeWire::Available()) GTEST_SKIP() << "no PipeWire installed";
      pipewire_.emplace();
      ASSERT_TRUE(pipewire_->Start(&error)) << error;
      rate_ = test::PrivatePipeWire::kRate;
    } else {
      pulse_.emplace();
      ASSERT_TRUE(pulse_->Start(&error)) << error;
      rate_ = 44100;
    }
    monitor_ = std::make_shared<test::CaptureRecorder>(2 * kChannels);
    ASSERT_EQ(PulseCaptureStream::Open("corbelle_null.monitor",
                                       {SampleFormat::S16, rate_, kChannels}, monitor_, {},
                                       capture_),
              WaveIn::kOk);
    ASSERT_EQ(capture_->Start(), WaveIn::kOk);
  }

  std::unique_ptr<PlaybackStream> Open(std::int64_t frames) {
    std::string reason;
    auto stream = GetParam().open(rate_, kChannels, std::make_shared<Tone>(rate_, frames), reason);
    EXPECT_NE(stream, nullptr) << "reason: " << reason;
    return stream;
  }

  // Until the monitor has recorded that much more.
  void AwaitMonitor(std::chrono::milliseconds time) {
    const std::uint64_t frames = monitor_->Copy().Frames() + time.count() * rate_ / 1000;
    ASSERT_TRUE(monitor_->WaitUntil([&](const auto& r) { return r.Frames() >= frames; }, kPatience))
        << "the monitor stopped recording";
  }

  std::int64_t Frames(std::chrono::milliseconds time) const { return time.count() * rate_ / 1000; }

  std::optional<test::PrivatePulse> pulse_;
  std::optional<test::PrivatePipeWire> pipewire_;
  std::uint32_t rate_ = 0;
  std::shared_ptr<test::CaptureRecorder> monitor_;
  std::unique_ptr<CaptureStream> capture_;
};

TEST_P(PlaybackServerTest, PlaysTheToneWholeAtItsLevelOnlyOncePlayed) {
  auto stream = Open(Frames(1000ms));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->CurrentState(), PlaybackStream::State::Paused);
  AwaitMonitor(400ms);
  EXPECT_EQ(Listen(monitor_->Copy()).loudFrames, 0) << "heard before Play";

  stream->Play();
  EXPECT_TRUE(test::Eventually(
      [&] { return stream->CurrentState() == PlaybackStream::State::Finished; }, kPatience))
      << stream->Failure();
  AwaitMonitor(300ms);
  const Heard heard = Listen(monitor_->Copy());
  EXPECT_NEAR(heard.loudFrames, Frames(1000ms), Frames(40ms));
  EXPECT_NEAR(heard.peak, kLevel * 32767, 0.03 * 32767);
  EXPECT_NEAR(stream->FramesPlayed(), Frames(1000ms), Frames(30ms));
}

TEST_P(PlaybackServerTest, APauseSilencesItAndPlayGoesOnWhereItStopped) {
  auto stream = Open(Frames(2000ms));
  ASSERT_NE(stream, nullptr);
  stream->Play();
  ASSERT_TRUE(test::Eventually([&] { return stream->FramesPlayed() > Frames(500ms); }, kPatience));
  stream->Pause();
  // The monitor goes quiet, and what is shown as played stays.
  ASSERT_TRUE(monitor_->WaitUntil(
      [&](const auto& r) { return Listen(r).silentTail > Frames(400ms); }, kPatience))
      << "still heard after Pause";
  const std::int64_t paused = stream->FramesPlayed();
  AwaitMonitor(200ms);
  EXPECT_NEAR(stream->FramesPlayed(), paused, Frames(20ms));
  EXPECT_EQ(stream->CurrentState(), PlaybackStream::State::Paused);

  stream->Play();
  EXPECT_TRUE(test::Eventually(
      [&] { return stream->CurrentState() == PlaybackStream::State::Finished; }, kPatience))
      << stream->Failure();
  AwaitMonitor(300ms);
  // Nothing lost and nothing twice across the pause (ALSA's device may drop what it held).
  const bool dropsOnPause = std::string(GetParam().name).starts_with("Alsa");
  EXPECT_NEAR(Listen(monitor_->Copy()).loudFrames, Frames(2000ms),
              dropsOnPause ? Frames(300ms) : Frames(60ms));
}

INSTANTIATE_TEST_SUITE_P(Backends, PlaybackServerTest, ::testing::ValuesIn(kBackends),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace corbelle::platform
