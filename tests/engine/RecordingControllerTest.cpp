#include "EngineFixture.h"

#include "platform/codecs/acm/FakeAcm.h"

#include <cstring>
#include <optional>

namespace corbelle::testing {
namespace {

using State = RecordingState;

// The controller's files are named as a user would name them; the file system is in memory.
constexpr char kTake[] = "/home/user/take.wav";

class Controller : public EngineFixture {};

TEST_F(Controller, StartChecksInTheWindowsOrderAndCreatesNothingOnARefusal) {
  // A rate text that was no number is no rate.
  TakeChoice choice = Choice("");
  choice.device.reset();
  choice.rate.reset();
  Recording().Start(choice);
  choice.file = kTake;
  Recording().Start(choice);
  choice.device = 0;
  Recording().Start(choice);
  choice.rate = 96001;
  Recording().Start(choice);
  EXPECT_FALSE(files_->Exists(kTake));
  files_->FailAt(platform::FakeFileSystem::Call::Create);
  Recording().Start(Choice(kTake));
  // A file another recorder holds is refused, named, and left as that one writes it.
  files_->AddFile(kTake);
  files_->HoldElsewhere(kTake);
  Recording().Start(Choice(kTake));
  EXPECT_EQ(warnings_,
            (std::vector<std::string>{
                "Output file missing!", "No device selected!", "Invalid sample rate!",
                "Invalid sample rate!",
                "Could not init the encoder!\n/home/user/take.wav: Permission denied",
                "Could not init the encoder!\n/home/user/take.wav: another Corbelle program is "
                "recording into this file"}));
  EXPECT_EQ(files_->Log().back(), "create /home/user/take.wav"); // nothing written or emptied
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  EXPECT_EQ(Recording().State(), State::Idle);
}

TEST_F(Controller, AFailedCaptureStartLeavesTheFileAsItWas) {
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  files_->AddFile(kTake, old);
  fakes_.waveIn->FailAt(platform::FakeWaveIn::Call::Open, 1, 4);
  Start(kTake);
  // A card held by another program (status 4) says so.
  EXPECT_EQ(warnings_,
            std::vector<std::string>{
                "Could not start recording!\nLine In: the device is in use by another program (a "
                "sound server may hold it; its own device records from it)"});
  EXPECT_EQ(notified_, (std::vector<State>{State::Starting, State::Idle}));
  EXPECT_FALSE(encoder_->IsOpen());
  EXPECT_EQ(Contents(kTake), old);
  EXPECT_FALSE(files_->HasFile(platform::FakeFileSystem::TemporaryFor(kTake)));
}

TEST_F(Controller, RecordedLengthComesFromTheTotalNotFromRoundedBlocks) {
  Start(kTake);
  ASSERT_EQ(Recording().State(), State::Recording);
  EXPECT_EQ(Recording().lngBytesPerSec(), 176400);
  // 17 blocks of 10240 bytes are 986.85 ms; rounding each block's 58.05 ms would give 986.
  for (int i = 0; i < 17; ++i)
    Deliver(1, Ramp(5120));
  EXPECT_EQ(Recording().lngRecordedMs(), 987);
  EXPECT_EQ(engine_->Output().FileBytes(), 46u + 17u * 10240u);
  Recording().Stop();
  EXPECT_EQ(Recording().lngRecordedMs(), 0);
  EXPECT_EQ(Recording().lngBytesPerSec(), 0);
  EXPECT_EQ(engine_->Output().FileBytes(), 0u);
}

// The chain runs on every block, so the display shows the effects while idle too, and the file
// holds what the chain made of the capture.
TEST_F(Controller, TheChainProcessesEveryBlockAndTheFileHoldsItsOutput) {
  constexpr std::int32_t kAmplifier = 4;
  engine_->Effects().SetAmplifyDB(-6);
  engine_->SwitchEffects(kAmplifier, true);
  Start(kTake, 22050, false);
  ASSERT_EQ(Recording().State(), State::Recording);
  const auto block = Ramp(5120, -2560);
  Deliver(1, block);
  Recording().Stop();
  Deliver(1, block); // a block that arrives after the stop is shown, not written

  clsDSP reference;
  reference.SetAmplifyDB(-6);
  reference.Setsamplerate(22050);
  reference.SetChannels(1);
  reference.SetEffectsUsed(kAmplifier);
  std::vector<std::int16_t> expected = block;
  reference.ProcessSamples(expected);
  const auto& bytes = Contents(kTake);
  ASSERT_EQ(bytes.size(), 46u + 10240u);
  std::vector<std::int16_t> written(5120);
  std::memcpy(written.data(), bytes.data() + 46, 10240);
  EXPECT_EQ(written, expected);
  ASSERT_NE(written, block);
  reference.ProcessSamples(expected = block);
  EXPECT_EQ(Recording().intSamples(), expected);
}

// The block that would pass the size a WAV file can describe begins the next file, and the
// take goes on with no warning.
TEST_F(Controller, ReachingTheWavSizeLimitContinuesInTheNextFile) {
  Start(kTake);
  ASSERT_EQ(Recording().State(), State::Recording);
  encoder_->SetFileSizeLimit(46 + 2 * 10240 + 100);
  Deliver(3, Ramp(5120));
  EXPECT_TRUE(Recording().IsRecording());
  EXPECT_EQ(Recording().PartFile(), "/home/user/take-0002.wav");
  Recording().Stop();
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(Contents(kTake).size(), 46u + 2 * 10240u);
  EXPECT_EQ(Contents("/home/user/take-0002.wav").size(), 46u + 10240u);
}

// A frame limit ends the take by itself with exactly that many frames in the file, whether it
// falls inside a block or on a block's end; the blocks after it are not written.
TEST_F(Controller, AFrameLimitCutsTheBlockThatReachesItAndStops) {
  struct Case {
    std::int64_t limit;
    bool stereo;
  };
  // Blocks hold 5120 samples: 2560 stereo frames or 5120 mono ones.
  for (const Case c : {Case{6000, true}, Case{5120, true}, Case{7000, false}, Case{1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.limit << (c.stereo ? " stereo" : " mono"));
    notified_.clear();
    Start(kTake, 44100, c.stereo, c.limit);
    ASSERT_EQ(Recording().State(), State::Recording);
    const auto block = Ramp(5120, -2560);
    for (int i = 0; i < 4 && Recording().IsRecording(); ++i)
      Deliver(1, block);
    Deliver(1, block); // one more after the stop is not written
    EXPECT_EQ(Recording().State(), State::Idle);
    EXPECT_EQ(notified_.back(), State::Idle);
    EXPECT_TRUE(warnings_.empty());
    EXPECT_FALSE(fakes_.waveIn->IsOpen());
    EXPECT_EQ(Recording().FramesRecorded(), c.limit);
    const std::size_t dataBytes = static_cast<std::size_t>(c.limit) * (c.stereo ? 4u : 2u);
    const auto& bytes = Contents(kTake);
    ASSERT_EQ(bytes.size(), 46u + dataBytes);
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24,
              static_cast<int>(dataBytes));
    std::vector<std::int16_t> written(dataBytes / 2);
    std::memcpy(written.data(), bytes.data() + 46, dataBytes);
    for (std::size_t i = 0; i < written.size(); ++i)
      ASSERT_EQ(written[i], block[i % block.size()]) << "sample " << i;
  }
  Start(kTake); // the next take runs until Stop
  Deliver(4, Ramp(5120));
  EXPECT_TRUE(Recording().IsRecording());
  EXPECT_EQ(Recording().FramesRecorded(), 4 * 2560);
}

// ---- the whole table: every state and every input --------------------------------------------

enum class Input { Start, Stop, Block, DeviceLost };

const char* Name(Input input) {
  constexpr const char* kNames[] = {"Start", "Stop", "Block", "DeviceLost"};
  return kNames[static_cast<int>(input)];
}

const std::vector<std::string> kStartCalls = {
    "Open -1", "Prepare 0",   "Prepare 1",   "Prepare 2",   "Prepare 3",   "Prepare 4",
    "Start",   "AddBuffer 0", "AddBuffer 1", "AddBuffer 2", "AddBuffer 3", "AddBuffer 4"};
const std::vector<std::string> kStopCalls = {"Stop",        "Reset",       "Unprepare 0",
                                             "Unprepare 1", "Unprepare 2", "Unprepare 3",
                                             "Unprepare 4", "Close"};
const std::vector<std::string> kNoCalls;

struct Cell {
  State state;
  Input input;
  State next;
  std::vector<std::string> calls; // what the input alone asked of the device
  std::vector<State> notified;    // the changes the input alone announced
  std::string warning = {};
  bool logged = false;   // a line naming the state in the event log
  bool diskFull = false; // the disk takes nothing more once recording
  std::uint64_t sizeLimit = EncoderWAV::kMaxFileSize;
};

const std::string kWriteError = "Write error (no disk space left?)!";
const std::string kSizeLimit =
    "The WAV file has reached the largest size it can describe (4 GB); recording stopped!";
const std::string kDeviceLost = "The recording device stopped delivering sound; recording stopped!";

const Cell kTable[] = {
    {State::Idle, Input::Start, State::Recording, kStartCalls, {State::Starting, State::Recording}},
    {State::Idle, Input::Stop, State::Idle, kNoCalls, {}, "", true},
    {State::Idle, Input::Block, State::Idle, kNoCalls, {}},
    {State::Idle, Input::DeviceLost, State::Idle, kNoCalls, {}, "", true},

    {State::Starting, Input::Start, State::Starting, kNoCalls, {}, "", true},
    {State::Starting, Input::Stop, State::Starting, kNoCalls, {}, "", true},
    {State::Starting, Input::Block, State::Starting, kNoCalls, {}, "", true},
    {State::Starting, Input::DeviceLost, State::Starting, kNoCalls, {}, "", true},

    {State::Recording, Input::Start, State::Recording, kNoCalls, {}, "", true},
    {State::Recording, Input::Stop, State::Idle, kStopCalls, {State::Stopping, State::Idle}},
    {State::Recording, Input::Block, State::Recording, kNoCalls, {}},
    // A block the encoder cannot write, or larger than a whole WAV file may be, stops the
    // recording as the user's Stop does, with its warning.
    {State::Recording,
     Input::Block,
     State::Idle,
     kStopCalls,
     {State::Stopping, State::Idle},
     kWriteError + "\n/home/user/take.wav: No space left on device",
     false,
     true},
    {State::Recording,
     Input::Block,
     State::Idle,
     kStopCalls,
     {State::Stopping, State::Idle},
     kSizeLimit,
     false,
     false,
     46 + 100},
    {State::Recording,
     Input::DeviceLost,
     State::Idle,
     kStopCalls,
     {State::Stopping, State::Idle},
     kDeviceLost},

    {State::Stopping, Input::Start, State::Stopping, kNoCalls, {}, "", true},
    {State::Stopping, Input::Stop, State::Stopping, kNoCalls, {}, "", true},
    {State::Stopping, Input::Block, State::Stopping, kNoCalls, {}, "", true},
    {State::Stopping, Input::DeviceLost, State::Stopping, kNoCalls, {}, "", true},
};

void PrintTo(const Cell& cell, std::ostream* out) {
  *out << RecordingStateName(cell.state) << " x " << Name(cell.input) << " " << cell.warning;
}

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
  return std::to_string(info.index) + "_" + RecordingStateName(info.param.state) + "_" +
         Name(info.param.input);
}

class ControllerTable : public Controller, public ::testing::WithParamInterface<Cell> {
protected:
  struct Outcome {
    State state = State::Idle;
    std::vector<std::string> calls;
    std::vector<State> notified;
    std::vector<std::string> warnings;
    std::vector<std::string> lines;
  };

  Outcome Fire() {
    fakes_.waveIn->ClearLog();
    notified_.clear();
    warnings_.clear();
    const auto lines = static_cast<std::ptrdiff_t>(fakes_.eventLog->Lines().size());
    switch (GetParam().input) {
    case Input::Start:
      Start(kTake);
      break;
    case Input::Stop:
      Recording().Stop();
      break;
    case Input::Block: {
      std::vector<std::int16_t> block = Ramp(5120);
      Recording().BlockArrived(block, 10240);
      break;
    }
    case Input::DeviceLost:
      Recording().DeviceLost();
      break;
    }
    return {Recording().State(),
            fakes_.waveIn->Log(),
            notified_,
            warnings_,
            {fakes_.eventLog->Lines().begin() + lines, fakes_.eventLog->Lines().end()}};
  }

  // Fires the input once the controller has reached the cell's state; Starting and Stopping
  // are caught as they are announced.
  Outcome FireInState() {
    std::optional<Outcome> outcome;
    const auto fireOnce = [&](State reached) {
      if (reached == GetParam().state && !outcome) outcome = Fire();
    };
    switch (GetParam().state) {
    case State::Idle:
      outcome = Fire();
      break;
    case State::Starting:
      onChange_ = fireOnce;
      Start(kTake);
      break;
    case State::Recording:
      Start(kTake);
      encoder_->SetFileSizeLimit(GetParam().sizeLimit);
      if (GetParam().diskFull) files_->LimitBytes(0);
      outcome = Fire();
      break;
    case State::Stopping:
      Start(kTake);
      onChange_ = fireOnce;
      Recording().Stop();
      break;
    }
    onChange_ = nullptr;
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(Outcome{});
  }
};

TEST_P(ControllerTable, NextStateDeviceCallsAndWhatIsTold) {
  const Cell& cell = GetParam();
  const Outcome outcome = FireInState();
  EXPECT_EQ(outcome.state, cell.next);
  EXPECT_EQ(outcome.calls, cell.calls);
  EXPECT_EQ(outcome.notified, cell.notified);
  EXPECT_EQ(outcome.warnings, cell.warning.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{cell.warning});
  if (cell.logged) {
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_NE(outcome.lines[0].find(RecordingStateName(cell.state)), std::string::npos)
        << outcome.lines[0];
  } else {
    EXPECT_TRUE(outcome.lines.empty());
  }
  engine_.reset(); // finishes a recording still running
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndInput, ControllerTable, ::testing::ValuesIn(kTable),
                         CellName);

// Each way a recording stops, the user's and the engine's, leaves the same finished file.
class ControllerStop : public ControllerTable {};

TEST_P(ControllerStop, LeavesAFinishedFile) {
  Start(kTake);
  Deliver(1, Ramp(5120));
  encoder_->SetFileSizeLimit(46 + 10240 + 100);
  ASSERT_EQ(Fire().state, State::Idle);
  EXPECT_FALSE(encoder_->IsOpen());
  const auto bytes = Contents(kTake);
  ASSERT_EQ(bytes.size(), 46u + 10240u);
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 10240);
}

std::vector<Cell> StopsOfARecordingIntoAFile() {
  std::vector<Cell> stops;
  for (const Cell& cell : kTable)
    if (cell.state == State::Recording && cell.next == State::Idle && !cell.diskFull &&
        cell.sizeLimit == EncoderWAV::kMaxFileSize) // a file at the limit is continued
      stops.push_back(cell);
  return stops;
}

INSTANTIATE_TEST_SUITE_P(EveryCause, ControllerStop,
                         ::testing::ValuesIn(StopsOfARecordingIntoAFile()), CellName);

// A codec that fails, while recording or at the close, is never taken for success.
class ControllerCodecFailure : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    MakeEngine(acm_);
    Recording().OnStateChanged([this](State state, const std::string& warning) {
      if (!warning.empty()) warned_.push_back({state, warning});
    });
    Start(kTake);
    ASSERT_EQ(Recording().State(), State::Recording);
    Deliver(1, Ramp(5120)); // the first conversion
  }

  // The file holds the first block under a header that says so.
  void ExpectFinishedWithOneBlock() {
    const auto bytes = Contents(kTake);
    ASSERT_EQ(bytes.size(), 46u + 10240u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 10240);
  }

  std::shared_ptr<platform::FakeAcm> acm_ = std::make_shared<platform::FakeAcm>();
  std::vector<std::pair<State, std::string>> warned_;
};

TEST_F(ControllerCodecFailure, AFailedConversionStopsThenWarns) {
  acm_->FailAt(platform::FakeAcm::Call::Convert, 1);
  Deliver(1, Ramp(5120));
  EXPECT_EQ(Recording().State(), State::Idle);
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  EXPECT_EQ(warned_,
            (std::vector<std::pair<State, std::string>>{
                {State::Idle,
                 "Could not convert the audio into the output format; recording stopped!"}}));
  ExpectFinishedWithOneBlock();
}

TEST_F(ControllerCodecFailure, AFailedCloseIsAWriteErrorAfterTheStop) {
  acm_->FailAt(platform::FakeAcm::Call::Convert, 1); // the close's conversion of the rest
  Recording().Stop();
  EXPECT_FALSE(fakes_.waveIn->IsOpen());
  EXPECT_EQ(warned_, (std::vector<std::pair<State, std::string>>{
                         {State::Idle, "Write error (no disk space left?)!"}}));
  ExpectFinishedWithOneBlock();
}

} // namespace
} // namespace corbelle::testing
