// One take of corbelle-rec through the recording engine, with a scripted device, files in
// memory, test signals and a terminal that keeps what it is shown.
#include "corbelle-rec/RecSession.h"
#include "EngineFixture.h"
#include "corbelle-rec/InputSelection.h"
#include "platform/audio/mixer/Mixer.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/codecs/soundfile/FakeSoundFileWriter.h"
#include "platform/system/clock/FakeClock.h"
#include "platform/system/keys/FakeTerminalKeys.h"
#include "platform/system/signals/FakeStopSignals.h"
#include "platform/system/terminal/FakeTerminal.h"
#include "support/LocalTime.h"

#include <memory>
#include <optional>

namespace corbelle::testing {
namespace {

using platform::Mixer;
using rec::RecSession;
using rec::RecSettings;
using Kind = platform::StopSignals::Kind;

// Records whole takes through RecSession and checks the exit status, the terminal's text and the
// file left behind. Begin builds a new terminal and session, ties OnFinished to status_ and starts
// the take. From there the test drives everything by hand: Deliver hands over blocks of samples,
// Tick refreshes the line, Advance moves the clock and Raise sends a signal. A take that is over
// before recording gives its status as Begin's result; a later end arrives in status_. That
// callback expects status_ to be empty, so a test whose take has ended clears it before starting
// another.
constexpr char kTake[] = "/home/user/take.wav";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Session : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    for (std::int32_t device = 0; device < 2; ++device) {
      fakes_.mixer->Topology(device).AddSource("Microphone", Mixer::kSrcMicrophone);
      fakes_.mixer->Topology(device).AddSource("Line In", Mixer::kSrcLine);
    }
  }

  // Starts the take; the exit status when it is over before it recorded anything.
  std::optional<int> Begin(RecSettings settings, bool isTerminal = true,
                           const std::string& output = kTake) {
    settings.output = output;
    encoder_->SetPCMFormat(settings.rate, settings.channels, "", "");
    terminal_ = platform::FakeTerminal(isTerminal, 120);
    session_ = std::make_unique<RecSession>(*engine_, signals_, terminal_, clock_);
    session_->OnFinished([this](int status) {
      EXPECT_FALSE(status_) << "the take ended twice";
      status_ = status;
    });
    session_->MarkOnKeys(keys_);
    return session_->Begin(settings);
  }

  // The header takes 46 bytes: 12 for RIFF and WAVE, 26 for a fmt chunk with its extra size field,
  // 8 for the data chunk's head. The file must hold at least that much, as the subtraction is
  // unsigned.
  std::size_t DataBytes() const { return Contents(kTake).size() - 46; }

  platform::FakeTerminalKeys keys_;

  std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>();
  platform::FakeStopSignals signals_;
  platform::FakeTerminal terminal_;
  // Declared after the clock, signals and terminal it was given, so it is destroyed before them.
  std::unique_ptr<RecSession> session_;
  std::optional<int> status_;
};

// The times of day are their next coming: a start earlier in the day than now is tomorrow's,
// and the stop is the first after the start. While it waits the line says so.
TEST_F(Session, TimesOfDayComeNextAndTheLineShowsTheWait) {
  const auto now = test::LocalTime(2026, 12, 16, 22, 0);
  clock_->Set(now);
  RecSettings settings;
  settings.plan.startAt = 21 * 3600;
  settings.plan.stopAt = 6 * 3600;
  settings.plan.take.thresholdDb = -30;
  settings.plan.take.splitOnPause = true;
  ASSERT_EQ(Begin(settings), std::nullopt);
  const TakeOptions& take = Recording().Options();
  ASSERT_TRUE(take.startAt && take.stopAt);
  EXPECT_EQ(*take.startAt - now, std::chrono::hours(23));
  EXPECT_EQ(*take.stopAt - now, std::chrono::hours(32));
  Deliver(1, Ramp(5120));
  session_->Tick();
  EXPECT_TRUE(Has(terminal_.LastLine(), "waiting until 21:00:00")) << terminal_.LastLine();
  clock_->Advance(std::chrono::hours(23));
  Deliver(1, test::Noise(5120, 1, 100));
  session_->Tick();
  EXPECT_TRUE(Has(terminal_.LastLine(), "part 1")) << terminal_.LastLine();
  EXPECT_TRUE(Has(terminal_.LastLine(), "waiting for sound")) << terminal_.LastLine();
  clock_->Advance(std::chrono::hours(9));
  Deliver(1, Ramp(5120));
  // No sound came: the take wrote nothing, so nothing was recorded.
  EXPECT_EQ(status_, RecSession::kNothingRecorded);
  EXPECT_TRUE(Has(terminal_.LastLine(), "; stopped at 06:00:00; nothing was recorded"))
      << terminal_.LastLine();
}

// Stopped while it waits for its start time, a take has recorded nothing: the old file is as it
// was and the status and the message say so.
TEST_F(Session, ATakeStoppedBeforeItsStartTimeLeavesTheOldFileAndRecordedNothing) {
  files_->AddFile(kTake, {'o', 'l', 'd'});
  clock_->Set(test::LocalTime(2026, 12, 16, 22, 0));
  RecSettings settings;
  settings.plan.startAt = 23 * 3600;
  ASSERT_EQ(Begin(settings), std::nullopt);
  Deliver(2, Ramp(5120));
  signals_.Raise(Kind::Interrupt);
  EXPECT_EQ(status_, RecSession::kNothingRecorded);
  EXPECT_TRUE(Has(terminal_.Written(), "to '/home/user/take.wav': nothing was recorded"))
      << terminal_.Written();
  EXPECT_EQ(Contents(kTake), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The summary's size is the file's as it was closed: a codec's last bytes, held back until the
// close, are in it.
TEST_F(Session, TheSummaryGivesTheFileAsItWasClosed) {
  auto writer = std::make_shared<platform::FakeSoundFileWriter>();
  writer->HoldFrames(1 << 20); // nothing reaches the file before the close
  MakeEngine(platform::MakeSystemAcm(), writer);
  RecSettings settings;
  settings.seconds = 2560.0 / 44100;
  ASSERT_EQ(Begin(settings, true, "/home/user/take.flac"), std::nullopt);
  Deliver(1, Ramp(5120));
  EXPECT_EQ(status_, RecSession::kDone);
  EXPECT_EQ(Contents("/home/user/take.flac").size(), 10240u);
  EXPECT_TRUE(Has(terminal_.LastLine(), "2560 frames at 44100 Hz, 10 KB,")) << terminal_.LastLine();
}

// The summary ends with why the take ended: its size, a signal (its duration and stop time
// above); an error has its own line instead.
TEST_F(Session, TheSummarySaysWhyTheTakeEnded) {
  RecSettings settings;
  settings.plan.take.maxBytes = 20 * 1024;
  ASSERT_EQ(Begin(settings), std::nullopt);
  // Each block is 5120 samples of 2 bytes, 10240 in all, so three would bring 30720 bytes against
  // a limit of 20480.
  Deliver(3, Ramp(5120));
  EXPECT_EQ(status_, RecSession::kDone);
  EXPECT_TRUE(Has(terminal_.LastLine(), "; stopped at 20 KB")) << terminal_.LastLine();
}

TEST_F(Session, ADurationEndsTheTakeWithExactlyItsFramesThenTheSummary) {
  RecSettings settings;
  settings.seconds = 0.1; // 4410 frames: one block of 2560 and a cut one
  ASSERT_EQ(Begin(settings), std::nullopt);
  ASSERT_TRUE(Recording().IsRecording());
  Deliver(1, Ramp(5120));
  // One block is 2560 frames, 0.058 s at 44100 Hz, so the time still reads 0:00.0.
  session_->Tick();
  // The ramp peaks at 5119 of 32768: three of the bars' twenty steps.
  EXPECT_EQ(terminal_.LastLine(), "0:00.0  10 KB  L [###                 ] R "
                                  "[###                 ]  lost 0");
  // The first of these blocks is cut to the 1850 frames that are left (4410 - 2560), and nothing
  // of the second may be written. With its header the file has 17686 bytes, shown as 17 KB.
  Deliver(2, Ramp(5120));
  EXPECT_EQ(status_, RecSession::kDone);
  EXPECT_EQ(DataBytes(), 4410u * 4u);
  EXPECT_EQ(terminal_.LastLine(), "/home/user/take.wav: 0:00.1, 4410 frames at 44100 Hz, 17 KB, "
                                  "0 frames lost; stopped after 00:00:00.100");
}

// The self-pipe hands the requests over one at a time, so a second Ctrl+C (or a SIGTERM) comes
// only after the first stop has finished the file, and finds nothing to stop.
TEST_F(Session, ASignalStopsLikeTheStopButtonAndMoreOfThemChangeNothing) {
  RecSettings settings;
  settings.rate = 22050;
  settings.channels = 1;
  ASSERT_EQ(Begin(settings), std::nullopt);
  ASSERT_TRUE(signals_.Watched());
  // In mono a block of 5120 samples is 5120 frames, so three give 15360 frames and still 10240
  // bytes each.
  Deliver(3, Ramp(5120));
  signals_.Raise(Kind::Interrupt);
  // If a later signal ended the take again, the OnFinished callback would report it; the summary
  // must also keep naming the first signal.
  signals_.Raise(Kind::Interrupt);
  signals_.Raise(Kind::Terminate);
  EXPECT_EQ(status_, RecSession::kDone);
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  EXPECT_EQ(DataBytes(), 3u * 10240u);
  EXPECT_TRUE(Has(terminal_.LastLine(), "15360 frames at 22050 Hz"));
  EXPECT_TRUE(Has(terminal_.LastLine(), "; stopped by SIGINT")) << terminal_.LastLine();
}

// SIGUSR1 and the m key on the terminal mark the take where it is and the take goes on; other
// keys do nothing; the summary counts the markers.
TEST_F(Session, SIGUSR1AndTheMKeyDropAMarkerAndTheTakeGoesOn) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"SIGUSR1", [this] { signals_.Raise(Kind::Mark); }},
      {"the m key", [this] {
         for (const char key : {'x', 'm', 'q', '\n'})
           keys_.Press(key);
       }}};
  for (const auto& [way, mark] : ways) {
    SCOPED_TRACE(way);
    status_.reset();
    RecSettings settings;
    settings.rate = 22050;
    ASSERT_EQ(Begin(settings), std::nullopt);
    Deliver(2, Ramp(5120));
    mark();
    Deliver(1, Ramp(5120));
    mark();
    EXPECT_EQ(status_, std::nullopt) << "a marker ended the take";
    signals_.Raise(Kind::Interrupt);
    const auto& markers = engine_->Recording().Markers().All();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].frame, 2 * 2560);
    EXPECT_EQ(markers[1].text, "Marker 2");
    EXPECT_TRUE(Has(terminal_.LastLine(), ", 2 markers; stopped by SIGINT"))
        << terminal_.LastLine();
  }
}

// With --pre-record the input is heard before the take; Enter (or SIGUSR1) starts it, and the
// take begins with the last of what was heard, then goes on with the capture as it ran: each
// block's first sample says which block it is. A stop before the start records nothing.
TEST_F(Session, PreRecordKeepsTheLastSecondsHeardAndEnterStartsWithThem) {
  RecSettings settings;
  settings.rate = 22050;
  settings.preRecordSeconds = 5120.0 / 22050; // two blocks of 2560 frames
  ASSERT_EQ(Begin(settings), std::nullopt);
  EXPECT_TRUE(engine_->Recording().IsListening());
  EXPECT_FALSE(engine_->Recording().IsRecording());
  for (std::int16_t block = 1; block <= 4; ++block)
    Deliver(1, std::vector<std::int16_t>(5120, block));
  keys_.Press('\n');
  ASSERT_TRUE(engine_->Recording().IsRecording());
  Deliver(1, std::vector<std::int16_t>(5120, 5));
  signals_.Raise(Kind::Interrupt);
  EXPECT_EQ(status_, RecSession::kDone);
  ASSERT_EQ(DataBytes(), 3u * 10240u) << "two blocks heard and one recorded";
  const auto& file = Contents(kTake);
  for (std::size_t block = 0; block < 3; ++block)
    EXPECT_EQ(file[46 + block * 10240], 3 + block) << "block " << block;

  status_.reset();
  ASSERT_EQ(Begin(settings), std::nullopt);
  Deliver(2, Ramp(5120));
  signals_.Raise(Kind::Interrupt);
  EXPECT_EQ(status_, RecSession::kNothingRecorded);
  EXPECT_FALSE(engine_->Recording().IsListening());
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
}

TEST_F(Session, WhenQuietOrNotOnATerminalOnlyErrorsAreWritten) {
  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "quiet" : "not a terminal");
    status_.reset();
    RecSettings settings;
    settings.quiet = quiet;
    // The one flag drives both cases: quiet on a terminal, then not quiet without one. Each reason
    // has to silence the live line and the summary by itself.
    ASSERT_EQ(Begin(settings, /*isTerminal=*/quiet), std::nullopt);
    Deliver(2, Ramp(5120));
    session_->Tick();
    signals_.Raise(Kind::HangUp);
    EXPECT_EQ(status_, RecSession::kDone);
    EXPECT_EQ(terminal_.Written(), "");
  }
}

TEST_F(Session, EachFailureHasItsStatusAndAMessageNamingFileAndDevice) {
  struct Case {
    const char* name;
    std::function<void(test::RecorderFakes&, platform::FakeFileSystem&)> fail;
    int status;
    const char* message;
    bool fileLeft;
  };
  using platform::FakeWaveIn;
  const Case cases[] = {
      {"file not created",
       [](auto&, auto& files) { files.FailAt(platform::FakeFileSystem::Call::Create); },
       RecSession::kNothingRecorded, "to '/home/user/take.wav': Could not init", false},
      {"device does not open",
       [](auto& fakes, auto&) { fakes.waveIn->FailAt(FakeWaveIn::Call::Open, 1, 4); },
       RecSession::kNothingRecorded, "recording from 'Line In'", false},
      {"disk full", [](auto&, auto& files) { files.FailAt(platform::FakeFileSystem::Call::Write); },
       RecSession::kCutShort, "to '/home/user/take.wav': Write error", true},
      {"device lost", [](auto& fakes, auto&) { fakes.waveIn->FailForGood(); },
       RecSession::kCutShort, "The recording device stopped", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_ = std::make_shared<platform::FakeFileSystem>();
    MakeEngine(platform::MakeSystemAcm());
    status_.reset();
    const bool beforeStart = c.status == RecSession::kNothingRecorded;
    if (beforeStart) c.fail(fakes_, *files_);
    auto early = Begin(RecSettings{});
    if (!beforeStart) {
      ASSERT_EQ(early, std::nullopt);
      Deliver(1, Ramp(5120));
      c.fail(fakes_, *files_);
      Deliver(2, Ramp(5120));
      fakes_.windows->Pump();
      early = status_;
    }
    EXPECT_EQ(early, c.status);
    EXPECT_TRUE(Has(terminal_.Written(), c.message)) << terminal_.Written();
    EXPECT_EQ(files_->Exists(kTake), c.fileLeft);
  }
}

// A split no file can begin is a usage error before anything is written: a time under one frame
// (which made empty files without end) and a WAV size under one captured block.
TEST_F(Session, ASplitNoFileCanBeginIsAUsageError) {
  const struct {
    double seconds;
    std::uint64_t bytes;
    const char* message;
  } cases[] = {
      {0.00001, 0, "--split-every: A split every 1e-05 s is shorter than one frame at 44100 Hz."},
      {0, 10 * 1024,
       "--split-every: A split every 10 KB is smaller than a file of one captured "
       "block in this format (10286 bytes)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    RecSettings settings;
    settings.plan.take.splitSeconds = c.seconds;
    settings.plan.take.splitBytes = c.bytes;
    EXPECT_EQ(Begin(settings), RecSession::kUsage);
    EXPECT_TRUE(Has(terminal_.Written(), c.message)) << terminal_.Written();
    EXPECT_EQ(Recording().State(), RecordingState::Idle);
    EXPECT_TRUE(notified_.empty()) << "the take was started";
  }
  RecSettings settings;
  settings.plan.take.splitBytes = 10286;
  ASSERT_EQ(Begin(settings), std::nullopt) << terminal_.Written();
  Deliver(3, Ramp(5120));
  EXPECT_TRUE(Recording().IsRecording()) << "a file of one block is a file";
  EXPECT_EQ(Recording().Part(), 3);
}

// Nobody can be asked on the command line: a split take beside an earlier take's parts is
// refused, the parts as they were, unless --force replaces them.
TEST_F(Session, ASplitTakeBesideAnEarlierTakesPartsNeedsForce) {
  files_->AddFile("/home/user/take-001.wav", {'o', 'l', 'd'});
  files_->AddFile("/home/user/take-002.wav", {'o', 'l', 'd'});
  Recording().UseFiles(files_);
  RecSettings settings;
  settings.plan.take.splitSeconds = 60;
  EXPECT_EQ(Begin(settings), RecSession::kNothingRecorded);
  EXPECT_TRUE(Has(terminal_.Written(), "/home/user/take-001.wav to take-002.wav, the 2 parts of "
                                       "an earlier take would be listed with this take's; --force "
                                       "replaces them"))
      << terminal_.Written();
  EXPECT_EQ(Contents("/home/user/take-002.wav"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  settings.force = true;
  status_.reset();
  ASSERT_EQ(Begin(settings), std::nullopt) << terminal_.Written();
  Deliver(1, Ramp(5120));
  signals_.Raise(Kind::Interrupt);
  EXPECT_EQ(status_, RecSession::kDone);
  EXPECT_FALSE(files_->HasFile("/home/user/take-001.wav"));
  EXPECT_FALSE(files_->HasFile("/home/user/take-002.wav"));
  EXPECT_TRUE(files_->HasFile("/home/user/take-0001.wav"));
}

TEST_F(Session, DeviceAndLineAreFoundByIndexOrNameAndTheVolumeSet) {
  RecSettings settings;
  // Part of a name is enough and case does not matter: "usb" finds 'USB Microphone' and "mic"
  // finds 'Microphone'.
  settings.device = "usb";
  settings.line = "mic";
  settings.volumePercent = 50;
  ASSERT_EQ(Begin(settings), std::nullopt);
  EXPECT_EQ(engine_->Input().SelectedDevice(), 1);
  EXPECT_EQ(fakes_.waveIn->OpenedDevice(), 1);
  EXPECT_EQ(rec::InputSelection(engine_->Input())
                .LineNames()[static_cast<std::size_t>(engine_->Input().SelectedMixerLine())],
            "Microphone");
  // Windows mixer volumes run from 0 to 65535; half of that is 32767.5, expected here as the next
  // whole number up.
  EXPECT_EQ(engine_->Input().MixerLineVolume(), 32768);

  // Refused before anything is opened or created: the file stays untouched.
  const std::pair<const char*, const char*> unknown[] = {
      {"7", "no device 7 (the devices are 0 to 1)"},
      {"Radio", "no device named 'Radio'"},
      {"n", "'n' fits more than one device: 'Line In' 'USB Microphone'"}};
  for (const auto& [device, message] : unknown) {
    files_ = std::make_shared<platform::FakeFileSystem>();
    MakeEngine(platform::MakeSystemAcm());
    settings.device = device;
    EXPECT_EQ(Begin(settings), RecSession::kNothingRecorded) << device;
    EXPECT_TRUE(Has(terminal_.Written(), message)) << terminal_.Written();
    EXPECT_FALSE(files_->Exists(kTake));
  }
}

TEST_F(Session, TheListShowsEachDeviceWithItsLinesAndTheOneRecordedFrom) {
  rec::InputSelection selection(engine_->Input());
  selection.Refresh();
  ASSERT_TRUE(engine_->Input().SelectDevice(1));
  ASSERT_TRUE(engine_->Input().SelectMixerLine(0));
  EXPECT_EQ(selection.List(), "0  Line In\n"
                              "   (2 channels: Channel 1, Channel 2)\n"
                              "     Microphone\n"
                              "   * Line In\n"
                              "1  USB Microphone\n"
                              "   (2 channels: Channel 1, Channel 2)\n"
                              "   * Microphone\n"
                              "     Line In\n");
}

} // namespace
} // namespace corbelle::testing
