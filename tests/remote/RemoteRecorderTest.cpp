// The remote interface's service over a bus in memory and the engine on fakes: which call is done
// in which state, what a refused one answers, and the signals that follow the take.
#include "remote/RemoteRecorder.h"
#include "engine/EngineFixture.h"
#include "platform/desktop/remote/FakeRemoteBus.h"
#include "remote/RemoteCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {
// A signal prints as gdbus monitor shows it.
inline void PrintTo(const FakeRemoteBus::Signal& s, std::ostream* out) {
  *out << s.name;
  // Quotes keep an empty argument visible, as in StateChanged "idle" "/home/user/take.wav" "".
  for (const auto& argument : s.arguments)
    *out << " \"" << argument << "\"";
}
} // namespace corbelle::platform

namespace corbelle::testing {
namespace {

using platform::FakeRemoteBus;
using platform::RemoteAnswer;
using Signal = FakeRemoteBus::Signal;

constexpr char kTake[] = "/home/user/take.wav";
constexpr char kErrors[] = "org.example.corbelle.Error.";

// Shortens an answer for comparison: "org.example.corbelle.Error.Busy" becomes "Busy". The prefix
// is cut by its length, so the error has to be one under kErrors. A call left without an answer
// gets a text of its own, so it can't pass for a success.
std::string ErrorOf(const std::optional<RemoteAnswer>& answer) {
  if (!answer) return "(no answer)";
  return answer->Done() ? "(done)" : answer->error.substr(std::string(kErrors).size());
}

// Joins the engine to the service in the way the window does. A test first changes actions_ as it
// needs, then calls Serve, and only then makes calls on the bus. The state callback uses remote_,
// so the service has to exist before the first change of state.
class Remote : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // As the window does: the service hears each change before any warning is shown.
    Recording().OnStateChanged([this](RecordingState state, const std::string& warning) {
      remote_->StateChanged(state, warning);
      if (!warning.empty()) shown_.push_back(warning);
    });
    // Start and Stop go to the engine, and the service learns the result only through the state
    // callback above. startFile_ is read when the action runs, not when it is set.
    actions_.start = [this] { Start(startFile_); };
    actions_.stop = [this] { Recording().Stop(); };
  }

  void Serve() {
    remote_.emplace(bus_, *engine_, actions_);
    // An empty string means that the name was taken; otherwise the result is the reason.
    ASSERT_EQ(remote_->Serve("org.example.corbelle"), "");
  }
  std::string Read(const std::string& property) const {
    // Works only for properties that hold a string; for another type std::get throws and the test
    // fails.
    return std::get<std::string>(bus_.Read(property));
  }

  FakeRemoteBus bus_;
  RemoteActions actions_;
  std::optional<RemoteRecorder> remote_;
  std::string startFile_ = kTake;
  std::vector<std::string> shown_;
};

TEST_F(Remote, StartAndStopFollowTheTakeWithTheSignalEachTime) {
  Serve();
  EXPECT_EQ(Read("State"), "idle");
  EXPECT_EQ(ErrorOf(bus_.Invoke("Stop")), "NotRecording");

  EXPECT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  EXPECT_EQ(Read("State"), "recording");
  EXPECT_EQ(Read("File"), kTake);
  // A second Start is refused and leaves the running take alone: the signals below show no trace
  // of it.
  EXPECT_EQ(ErrorOf(bus_.Invoke("Start")), "AlreadyRecording");
  Deliver(2, Ramp(5120));
  EXPECT_GT(std::get<double>(bus_.Read("ElapsedSeconds")), 0.1);

  EXPECT_EQ(ErrorOf(bus_.Invoke("Stop")), "(done)");
  EXPECT_EQ(Read("State"), "idle");
  EXPECT_EQ(Read("File"), kTake) << "the last take's file until the next Start";
  // The arguments are the state, the file and the reason for the end, which is empty for a take
  // stopped by a call.
  EXPECT_EQ(bus_.Signals(), (std::vector<Signal>{{"StateChanged", {"recording", kTake, ""}},
                                                 {"StateChanged", {"idle", kTake, ""}}}));
  ASSERT_EQ(bus_.Changes().size(), 2u);
  // Start changes both properties. Stop leaves File as it was, so only State is announced.
  EXPECT_EQ(bus_.Changes()[0], (std::vector<std::string>{"State", "File"}));
  EXPECT_EQ(bus_.Changes()[1], (std::vector<std::string>{"State"}));
}

TEST_F(Remote, ToggleStartsWhenIdleAndStopsWhenRecording) {
  Serve();
  EXPECT_EQ(ErrorOf(bus_.Invoke("Toggle")), "(done)");
  EXPECT_TRUE(Recording().IsRecording());
  EXPECT_EQ(ErrorOf(bus_.Invoke("Toggle")), "(done)");
  EXPECT_EQ(Recording().State(), RecordingState::Idle);
}

// The window's own warning is shown as for a click, and the call is answered with it before the
// box is: while the box is open the service is done with the Start and takes the next call.
TEST_F(Remote, ARefusedStartAnswersWithTheWarningTheWindowShows) {
  actions_.start = [this] {
    TakeChoice choice = Choice(kTake);
    // With no device chosen the engine refuses the take and reports a warning through the state
    // callback.
    choice.device.reset();
    Recording().Start(choice);
  };
  std::string stopWhileShown;
  // Replaces the callback from SetUp. The Stop is sent from inside the callback, at the point
  // where the window would have its box open, so it arrives while the outer Start call hasn't
  // returned yet.
  Recording().OnStateChanged(
      [this, &stopWhileShown](RecordingState state, const std::string& warning) {
        remote_->StateChanged(state, warning);
        // An empty warning is a plain change of state, with nothing to show.
        if (warning.empty()) return;
        shown_.push_back(warning);
        stopWhileShown = ErrorOf(bus_.Invoke("Stop"));
      });
  Serve();
  const auto answer = bus_.Invoke("Start");
  EXPECT_EQ(ErrorOf(answer), "Refused");
  EXPECT_EQ(answer->message, "No device selected!");
  EXPECT_EQ(shown_, (std::vector<std::string>{"No device selected!"}));
  // Busy here would mean that the service still held the Start as pending after it was told of the
  // warning.
  EXPECT_EQ(stopWhileShown, "NotRecording") << "the Start was still being answered";
  EXPECT_TRUE(bus_.Signals().empty()) << "the state never changed";
}

TEST_F(Remote, AStartItsUserDeclinedIsCancelled) {
  // The action returns with neither a change of state nor a warning, and that is how the service
  // tells Cancelled from Refused.
  actions_.start = [] {}; // "replace the file?" answered No: nothing changes
  Serve();
  EXPECT_EQ(ErrorOf(bus_.Invoke("Start")), "Cancelled");
}

// While Start's question is open the event loop runs, and other calls arrive.
TEST_F(Remote, CallsWhileATakeIsStartingAreBusy) {
  std::vector<std::string> during;
  // The calls are made from within the engine's question, before the take has begun. Returning
  // true lets the start go on, so the outer call still ends as done.
  Recording().OnMayReplace([&](const std::string&) {
    for (const char* method : {"Start", "Stop", "Toggle"})
      during.push_back(ErrorOf(bus_.Invoke(method)));
    return true;
  });
  Serve();
  EXPECT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  EXPECT_EQ(during, (std::vector<std::string>{"Busy", "Busy", "Busy"}));
}

TEST_F(Remote, MarkersAreRefusedWhereTheProgramKeepsNone) {
  Serve();
  ASSERT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  // The take is running, so the refusal can't be NotRecording: it comes from addMarker not being
  // set. The count still reads as 0.
  const auto answer = bus_.Invoke("AddMarker", {"here"});
  EXPECT_EQ(ErrorOf(answer), "NoMarkers");
  EXPECT_EQ(answer->message, "markers are not available in this build");
  EXPECT_EQ(std::get<std::int64_t>(bus_.Read("Markers")), 0);
}

TEST_F(Remote, AMarkerGoesIntoTheRunningTakeAndItsCountIsAnnounced) {
  std::vector<std::string> marked;
  // The action returns the reason for a refusal, or an empty string when the marker was taken. It
  // logs the text before judging it, so a refused marker counts too.
  actions_.addMarker = [&](const std::string& text) {
    marked.push_back(text);
    return text.empty() ? std::string("a marker needs a text") : std::string();
  };
  actions_.markers = [&] { return static_cast<std::int64_t>(marked.size()); };
  Serve();
  // Refused by the service itself: "early" is missing from the list below, so the action wasn't
  // called.
  EXPECT_EQ(ErrorOf(bus_.Invoke("AddMarker", {"early"})), "NotRecording");
  ASSERT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  // Drops the changes announced by Start, leaving just those that the markers cause.
  bus_.ClearLog();
  EXPECT_EQ(ErrorOf(bus_.Invoke("AddMarker", {"here"})), "(done)");
  EXPECT_EQ(ErrorOf(bus_.Invoke("AddMarker", {""})), "Refused");
  EXPECT_EQ(marked, (std::vector<std::string>{"here", ""}));
  // Two, because this action also logged the empty text it refused. The count is announced after
  // both calls, the refused one included.
  EXPECT_EQ(std::get<std::int64_t>(bus_.Read("Markers")), 2);
  EXPECT_EQ(bus_.Changes(), (std::vector<std::vector<std::string>>{{"Markers"}, {"Markers"}}));
}

TEST_F(Remote, WhatTheProgramCannotDoIsSaid) {
  // An action left empty is something the program can't do, and the call gets an error naming it
  // instead of running an empty function.
  actions_.start = nullptr;
  Serve();
  EXPECT_EQ(ErrorOf(bus_.Invoke("ShowWindow")), "NoWindow");
  EXPECT_EQ(ErrorOf(bus_.Invoke("Start")), "NoStart");
}

TEST_F(Remote, ShowWindowRaisesTheWindow) {
  int shown = 0;
  actions_.showWindow = [&] { ++shown; };
  Serve();
  EXPECT_EQ(ErrorOf(bus_.Invoke("ShowWindow")), "(done)");
  EXPECT_EQ(shown, 1);
}

// The level of each channel of the last block; silence has a floor, not minus infinity.
TEST_F(Remote, PeakIsEachChannelsLevelInTheLastBlock) {
  Serve();
  EXPECT_TRUE(std::get<std::vector<double>>(bus_.Read("Peak")).empty()) << "no take";
  ASSERT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  // Samples of the two channels alternate. The even ones switch between 16384 (i = 0) and -16384
  // (i = 2), while the odd ones stay 0. The first channel thus peaks at half of full scale, 20 *
  // log10(16384 / 32768) = -6.02 dB, and the second is silent.
  std::vector<std::int16_t> block(5120, 0);
  for (std::size_t i = 0; i < block.size(); i += 2)
    block[i] = static_cast<std::int16_t>(i % 4 == 0 ? 16384 : -16384);
  Deliver(1, block);
  const auto peak = std::get<std::vector<double>>(bus_.Read("Peak"));
  ASSERT_EQ(peak.size(), 2u);
  EXPECT_NEAR(peak[0], -6.02, 0.01);
  EXPECT_EQ(peak[1], RemoteStatus::kSilenceDb);
}

// A take that waits for sound is "waiting" until the sound comes, with no change of state.
TEST_F(Remote, ATakeWaitingForSoundIsWaitingUntilItRecords) {
  TakeOptions options;
  // -20 dB is a tenth of full scale, about 3277. The block of zeros stays below it, and the block
  // of 20000, about -4.3 dB, passes it.
  options.thresholdDb = -20;
  actions_.start = [this, options] {
    encoder_->SetPCMFormat(44100, 2, "", "");
    Recording().Start(Choice(kTake, 44100, true, options));
  };
  Serve();
  ASSERT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  Deliver(1, std::vector<std::int16_t>(5120, 0));
  remote_->Refresh();
  EXPECT_EQ(Read("State"), "waiting");
  Deliver(1, std::vector<std::int16_t>(5120, 20000));
  // The engine reports no change of state when the sound comes, so the service notices only when
  // it is refreshed, and sends the signal then.
  remote_->Refresh();
  EXPECT_EQ(Read("State"), "recording");
  EXPECT_EQ(bus_.Signals(), (std::vector<Signal>{{"StateChanged", {"waiting", kTake, ""}},
                                                 {"StateChanged", {"recording", kTake, ""}}}));
}

TEST_F(Remote, AStopBeforeItsTimeSaysWhyTheTakeEnded) {
  // Nothing calls Stop in this test: the take ends by itself while the blocks are delivered.
  actions_.start = [this] { Start(kTake, 44100, true, 5120); };
  Serve();
  ASSERT_EQ(ErrorOf(bus_.Invoke("Start")), "(done)");
  Deliver(2, Ramp(5120));
  ASSERT_EQ(Recording().State(), RecordingState::Idle);
  ASSERT_FALSE(bus_.Signals().empty());
  EXPECT_EQ(bus_.Signals().back().arguments.at(0), "idle");
  // Compared with the engine's own reason, so the test doesn't depend on its wording.
  EXPECT_EQ(bus_.Signals().back().arguments.at(2), Recording().EndReason());
}

TEST_F(Remote, AServiceTheBusRefusedSendsNothing) {
  bus_.RefuseServing("org.example.corbelle is owned by another program");
  // Made by hand because the helper Serve asserts success. The object must exist all the same,
  // since the state callback calls it when the take starts.
  remote_.emplace(bus_, *engine_, actions_);
  EXPECT_EQ(remote_->Serve("org.example.corbelle"),
            "org.example.corbelle is owned by another program");
  Start(kTake);
  EXPECT_TRUE(bus_.Signals().empty());
}

// What the bus answers, and the exit status and reason that the command must make of it.
struct CommandCase {
  RemoteAnswer answer;
  int status;
  const char* why;
};

TEST(RemoteCommandTest, TheExitStatusAndTheReasonFollowTheAnswer) {
  // An answer with no error is a success and leaves the reason empty. For a missing owner the
  // bus's own text is replaced, for a missing bus it is appended, and an error from the service
  // passes its message on unchanged.
  const CommandCase cases[] = {
      {{}, RemoteCommand::kDone, ""},
      {{platform::RemoteBus::kNoOwner, "The name is not activatable"},
       RemoteCommand::kNotDone,
       "no Corbelle window is running"},
      {{platform::RemoteBus::kNoBus, "no session bus"},
       RemoteCommand::kNotDone,
       "no Corbelle window can be reached: no session bus"},
      {{"org.example.corbelle.Error.NotRecording", "nothing is recording"},
       RemoteCommand::kNotDone,
       "nothing is recording"},
  };
  for (const auto& c : cases) {
    FakeRemoteBus bus;
    bus.AnswerCalls(c.answer);
    std::string why;
    EXPECT_EQ(RemoteCommand::Send(bus, "AddMarker", {"here"}, why), c.status) << c.why;
    EXPECT_EQ(why, c.why);
    // Checked for the failing answers too: the command sends its call once and doesn't try again.
    ASSERT_EQ(bus.Calls().size(), 1u);
    EXPECT_EQ(bus.Calls()[0].busName, "org.example.corbelle");
    EXPECT_EQ(bus.Calls()[0].interface, "org.example.corbelle.Recorder1");
    EXPECT_EQ(bus.Calls()[0].method, "AddMarker");
    EXPECT_EQ(bus.Calls()[0].arguments, (std::vector<std::string>{"here"}));
  }
}

} // namespace
} // namespace corbelle::testing
