#include "AppFixture.h"

#include "app/RecordingController.h"
#include "platform/acm/FakeAcm.h"
#include "platform/file/PosixFileSystem.h"

namespace corbelle::testing {
namespace {

using State = RecordingState;

class Controller : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto encoder = MakeEncoder();
    encoder_ = encoder.get();
    controller_ =
        std::make_unique<RecordingController>(MakeRecorder(), std::move(encoder), eventLog_);
    controller_->OnStateChanged([this](State state, const std::string& warning) {
      notified_.push_back(state);
      if (!warning.empty()) warnings_.push_back(warning);
      if (onChange_) onChange_(state);
    });
  }

  void Start(const std::string& file, const char* rate = "44100") {
    controller_->Start(file, true, rate, true);
  }

  EncoderWAV* encoder_ = nullptr;
  std::unique_ptr<RecordingController> controller_;
  std::vector<State> notified_;
  std::vector<std::string> warnings_;
  std::function<void(State)> onChange_;
};

TEST(RecordingControllerRate, OnlyWholeNumbersFromOneTo96000) {
  const struct {
    const char* text;
    std::optional<std::int32_t> rate;
  } cases[] = {{"44100", 44100}, {" 8000 ", 8000}, {"1", 1},       {"96000", 96000},
               {"96001", {}},    {"0", {}},        {"-44100", {}}, {"", {}},
               {"   ", {}},      {"44k", {}},      {"4410 0", {}}, {"99999999999999", {}},
               {"1e4", {}},      {"+8000", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(RecordingController::ParseRate(c.text), c.rate) << c.text;
}

TEST_F(Controller, StartChecksInTheWindowsOrderAndCreatesNothingOnARefusal) {
  const std::string file = In("take.wav");
  controller_->Start("", false, "abc", true);
  controller_->Start(file, false, "abc", true);
  controller_->Start(file, true, "abc", true);
  controller_->Start(file, true, "96001", true);
  EXPECT_FALSE(std::filesystem::exists(file));
  controller_->Start(In("missing/take.wav"), true, "44100", true);
  EXPECT_EQ(warnings_, (std::vector<std::string>{"Output file missing!", "No device selected!",
                                                 "Invalid sample rate!", "Invalid sample rate!",
                                                 "Could not init the encoder!"}));
  EXPECT_FALSE(waveIn_->IsOpen());
  EXPECT_EQ(controller_->State(), State::Idle);
}

TEST_F(Controller, AFailedCaptureStartLeavesAValidEmptyWav) {
  waveIn_->FailAt(platform::FakeWaveIn::Call::Open, 1, 4);
  Start(In("take.wav"));
  EXPECT_EQ(warnings_, std::vector<std::string>{"Could not start recording!"});
  EXPECT_EQ(notified_, (std::vector<State>{State::Starting, State::Idle}));
  EXPECT_FALSE(encoder_->IsOpen());
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 0); // data length
}

TEST_F(Controller, RecordedLengthComesFromTheTotalNotFromRoundedBlocks) {
  Start(In("take.wav"));
  ASSERT_EQ(controller_->State(), State::Recording);
  EXPECT_EQ(controller_->lngBytesPerSec(), 176400);
  // 17 blocks of 10240 bytes are 986.85 ms; rounding each block's 58.05 ms would give 986.
  for (int i = 0; i < 17; ++i)
    Deliver(1, Ramp(5120));
  EXPECT_EQ(controller_->lngRecordedMs(), 987);
  EXPECT_EQ(controller_->FileBytes(), 46u + 17u * 10240u);
  controller_->Stop();
  EXPECT_EQ(controller_->lngRecordedMs(), 0);
  EXPECT_EQ(controller_->lngBytesPerSec(), 0);
  EXPECT_EQ(controller_->FileBytes(), 0u);
}

TEST_F(Controller, BlocksAreProcessedBeforeTheRecordingCheckAndEncodedProcessed) {
  int idleBlocks = 0;
  controller_->OnBlock([&](std::span<std::int16_t> block) {
    ++idleBlocks;
    for (auto& s : block)
      s = static_cast<std::int16_t>(s / 2);
  });
  Start(In("take.wav"));
  ASSERT_EQ(controller_->State(), State::Recording);
  Deliver(1, std::vector<std::int16_t>(5120, 1000));
  EXPECT_EQ(idleBlocks, 1);
  EXPECT_EQ(controller_->intSamples().size(), 5120u);
  EXPECT_EQ(controller_->intSamples()[0], 500);
  controller_->Stop();
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u + 10240u);
  EXPECT_EQ(bytes[46] | bytes[47] << 8, 500);
}

TEST_F(Controller, ReachingTheWavSizeLimitStopsBeforeTheWarning) {
  bool recordingAtWarning = true;
  onChange_ = [&](State) { recordingAtWarning = controller_->IsRecording(); };
  Start(In("take.wav"));
  ASSERT_EQ(controller_->State(), State::Recording);
  encoder_->SetFileSizeLimit(46 + 2 * 10240 + 100);
  Deliver(3, Ramp(5120));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("size"), std::string::npos);
  EXPECT_FALSE(recordingAtWarning);
  EXPECT_EQ(ReadFile(In("take.wav")).size(), 46u + 2 * 10240u);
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
  bool logged = false; // a line naming the state in the event log
  const char* file = "take.wav";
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
    // A block the encoder cannot write, or that would pass the WAV size limit, stops the
    // recording as the user's Stop does, with its warning.
    {State::Recording,
     Input::Block,
     State::Idle,
     kStopCalls,
     {State::Stopping, State::Idle},
     kWriteError,
     false,
     "/dev/full"},
    {State::Recording,
     Input::Block,
     State::Idle,
     kStopCalls,
     {State::Stopping, State::Idle},
     kSizeLimit,
     false,
     "take.wav",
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

  std::string File() const {
    const std::string file = GetParam().file;
    return file.front() == '/' ? file : In(file);
  }

  Outcome Fire() {
    waveIn_->ClearLog();
    notified_.clear();
    warnings_.clear();
    const auto lines = static_cast<std::ptrdiff_t>(eventLog_->Lines().size());
    switch (GetParam().input) {
    case Input::Start:
      Start(File());
      break;
    case Input::Stop:
      controller_->Stop();
      break;
    case Input::Block: {
      std::vector<std::int16_t> block = Ramp(5120);
      controller_->BlockArrived(block, 10240);
      break;
    }
    case Input::DeviceLost:
      controller_->DeviceLost();
      break;
    }
    return {controller_->State(),
            waveIn_->Log(),
            notified_,
            warnings_,
            {eventLog_->Lines().begin() + lines, eventLog_->Lines().end()}};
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
      Start(File());
      break;
    case State::Recording:
      Start(File());
      encoder_->SetFileSizeLimit(GetParam().sizeLimit);
      outcome = Fire();
      break;
    case State::Stopping:
      Start(File());
      onChange_ = fireOnce;
      controller_->Stop();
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
  controller_.reset(); // finishes a recording still running
  EXPECT_FALSE(waveIn_->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndInput, ControllerTable, ::testing::ValuesIn(kTable),
                         CellName);

// Each way a recording stops, the user's and the engine's, leaves the same finished file.
class ControllerStop : public ControllerTable {};

TEST_P(ControllerStop, LeavesAFinishedFile) {
  Start(File());
  Deliver(1, Ramp(5120));
  encoder_->SetFileSizeLimit(46 + 10240 + 100);
  ASSERT_EQ(Fire().state, State::Idle);
  EXPECT_FALSE(encoder_->IsOpen());
  const auto bytes = ReadFile(File());
  ASSERT_EQ(bytes.size(), 46u + 10240u);
  EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 10240);
}

std::vector<Cell> StopsOfARecordingIntoAFile() {
  std::vector<Cell> stops;
  for (const Cell& cell : kTable)
    if (cell.state == State::Recording && cell.next == State::Idle && cell.file[0] != '/')
      stops.push_back(cell);
  return stops;
}

INSTANTIATE_TEST_SUITE_P(EveryCause, ControllerStop,
                         ::testing::ValuesIn(StopsOfARecordingIntoAFile()), CellName);

// A codec that fails, while recording or at the close, is never taken for success.
class ControllerCodecFailure : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    controller_ = std::make_unique<RecordingController>(
        MakeRecorder(),
        std::make_unique<EncoderWAV>(std::make_shared<platform::PosixFileSystem>(), acm_),
        eventLog_);
    controller_->OnStateChanged([this](State state, const std::string& warning) {
      if (!warning.empty()) warned_.push_back({state, warning});
    });
    controller_->Start(In("take.wav"), true, "44100", true);
    ASSERT_EQ(controller_->State(), State::Recording);
    Deliver(1, Ramp(5120)); // the first conversion
  }

  // The file holds the first block under a header that says so.
  void ExpectFinishedWithOneBlock() {
    const auto bytes = ReadFile(In("take.wav"));
    ASSERT_EQ(bytes.size(), 46u + 10240u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[42] | bytes[43] << 8 | bytes[44] << 16 | bytes[45] << 24, 10240);
  }

  std::shared_ptr<platform::FakeAcm> acm_ = std::make_shared<platform::FakeAcm>();
  std::unique_ptr<RecordingController> controller_;
  std::vector<std::pair<State, std::string>> warned_;
};

TEST_F(ControllerCodecFailure, AFailedConversionStopsThenWarns) {
  acm_->FailAt(platform::FakeAcm::Call::Convert, 1);
  Deliver(1, Ramp(5120));
  EXPECT_EQ(controller_->State(), State::Idle);
  EXPECT_FALSE(waveIn_->IsOpen());
  EXPECT_EQ(warned_,
            (std::vector<std::pair<State, std::string>>{
                {State::Idle,
                 "Could not convert the audio into the output format; recording stopped!"}}));
  ExpectFinishedWithOneBlock();
}

TEST_F(ControllerCodecFailure, AFailedCloseIsAWriteErrorAfterTheStop) {
  acm_->FailAt(platform::FakeAcm::Call::Convert, 1); // the close's conversion of the rest
  controller_->Stop();
  EXPECT_FALSE(waveIn_->IsOpen());
  EXPECT_EQ(warned_, (std::vector<std::pair<State, std::string>>{
                         {State::Idle, "Write error (no disk space left?)!"}}));
  ExpectFinishedWithOneBlock();
}

} // namespace
} // namespace corbelle::testing
