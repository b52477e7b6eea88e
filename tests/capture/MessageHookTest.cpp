/*
 * Runs a MessageHook against a fake window system, event log and message box, so each message is
 * delivered by a direct call and each report can be read back as text. The fixture gives the owner
 * one callback and the window one procedure, with distinct return values: 7 comes from the
 * procedure, 11 from a before call, and 100 is added by an after call. The result of a send
 * therefore shows which path the message took. A test normally hooks the window with sc_Subclass,
 * then chooses messages with sc_WatchMsg, then sends; doing the second without the first is itself
 * a reported error.
 */
#include "capture/MessageHook.h"

#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/system/eventlog/FakeEventLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corbelle {
namespace {

using platform::LResult;
using platform::WindowHandle;

// Written in hexadecimal this is 3C0 (3 * 256 + 12 * 16), the form in which the removal report
// shows it.
constexpr std::int32_t kData = 960;

class MessageHookTest : public ::testing::Test {
protected:
  struct Call {
    bool before;
    std::uint32_t message;
    LResult result;
  };

  MessageHookTest() {
    // The owner's only callback, so its ordinal is 1. It is added after hook_ has been built,
    // which means the hook has to look callbacks up in the owner when a window is hooked, not at
    // construction.
    owner_.callbacks.push_back([this](bool before, bool& handled, LResult& result, WindowHandle,
                                      std::uint32_t message, std::uintptr_t, std::intptr_t,
                                      std::int32_t& userValue) {
      // Recorded before result is overwritten below, so an after call keeps the value the previous
      // procedure returned.
      calls_.push_back({before, message, result});
      seenUserValue_ = userValue;
      // Claims the message only in the before call and only when a test has set handleBefore_; an
      // after call leaves it false.
      handled = handleBefore_ && before;
      result = before ? 11 : result + 100;
    });
    window_ = windows_->CreateWindow("STATIC", "WAVE_IN_WINDOW");
    // Installed before any test hooks the window, so this becomes the previous procedure that the
    // hook forwards to. A test that wants another one must set it before sc_Subclass.
    windows_->SetWindowProc(
        window_,
        [this](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) -> LResult {
          previousCalls_.push_back(message);
          return 7;
        });
  }

  // Delivers as a posted message would be, returning the procedure's result.
  LResult Send(std::uint32_t message) { return windows_->Deliver({window_, message, 0, 0}); }

  // Checks the newest report in both places: the log line carries the routine as a prefix and no
  // full stop, while the box has the routine in its title and a full stop after the text. The
  // ASSERT lines end only this helper, not the calling test, and keep back() from being called on
  // an empty list.
  void ExpectReport(const std::string& routine, const std::string& text) {
    ASSERT_FALSE(log_->Lines().empty());
    EXPECT_EQ(log_->Lines().back(), "WaveInRecorder." + routine + ": " + text);
    ASSERT_FALSE(box_->Log().empty());
    EXPECT_EQ(box_->Log().back().text, text + ".");
    EXPECT_EQ(box_->Log().back().title, "Error in WaveInRecorder." + routine);
    EXPECT_EQ(box_->Log().back().flags, 0x30u);
  }

  std::shared_ptr<platform::FakeWindowSystem> windows_ =
      std::make_shared<platform::FakeWindowSystem>();
  std::shared_ptr<platform::FakeEventLog> log_ = std::make_shared<platform::FakeEventLog>();
  std::shared_ptr<platform::FakeMessageBox> box_ = std::make_shared<platform::FakeMessageBox>();
  // Members are built in the order they are declared, so the owner and the three fakes must stay
  // above hook_, which is constructed from them.
  HookOwner owner_;
  MessageHook hook_{"WaveInRecorder", owner_, {windows_, log_, box_}};
  WindowHandle window_ = 0;
  std::vector<Call> calls_;
  std::vector<std::uint32_t> previousCalls_;
  std::int32_t seenUserValue_ = 0;
  bool handleBefore_ = false;
};

TEST_F(MessageHookTest, AfterCallbackSeesThePreviousResultAndMayChangeIt) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 42, 1, nullptr, true));
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);

  // The previous procedure returns 7 and the after callback makes it 107, which is what the sender
  // gets.
  EXPECT_EQ(Send(kData), 107);
  EXPECT_EQ(Send(0x10), 7); // not watched: the previous procedure alone
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_FALSE(calls_[0].before);
  EXPECT_EQ(calls_[0].result, 7);
  EXPECT_EQ(seenUserValue_, 42);
  EXPECT_EQ(previousCalls_.size(), 2u);
  EXPECT_TRUE(log_->Lines().empty());
}

// The 11 proves the before callback ran and its result was returned. The after watch is set too,
// yet no after call may appear, because a handled message ends there.
TEST_F(MessageHookTest, BeforeCallbackThatHandlesTheMessageSkipsThePreviousProcedure) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  hook_.sc_WatchMsg(window_, MessageHook::kAllMessages,
                    MessageHook::kWatchBefore | MessageHook::kWatchAfter);
  handleBefore_ = true;

  EXPECT_EQ(Send(kData), 11);
  EXPECT_TRUE(previousCalls_.empty());
  for (const Call& call : calls_)
    EXPECT_TRUE(call.before);
}

// Unhooking a window leaves its record in place, so the count is still 1. The next message
// releases the record, puts the procedure back and still reaches that procedure, giving 7 without
// a callback.
TEST_F(MessageHookTest, UnhookedRecordIsReleasedAtTheNextMessageAndThePreviousProcedureRestored) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  hook_.sc_UnSubclass(window_);
  EXPECT_EQ(hook_.RecordCount(), 1u);

  EXPECT_EQ(Send(kData), 7);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(hook_.RecordCount(), 0u);
  // The window's own procedure again, straight.
  EXPECT_EQ(windows_->Log().back(), "SetWindowProc " + std::to_string(window_));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(MessageHookTest, RecordIsNotReleasedInsideANestedCallOfThePreviousProcedure) {
  std::size_t recordsDuringNestedCall = 0;
  // The previous procedure unhooks and then gets a nested message, as inside a modal loop: the
  // record must survive until the outer call of the previous procedure has returned.
  windows_->SetWindowProc(
      window_,
      [&](WindowHandle w, std::uint32_t message, std::uintptr_t, std::intptr_t) -> LResult {
        // Only message 1 unhooks and nests. Message 2 falls through to the return, so the nested
        // delivery cannot start another.
        if (message == 1) {
          hook_.sc_UnSubclass(w);
          windows_->Deliver({w, 2, 0, 0});
          // Read after the nested delivery has ended but while the outer call is still running:
          // the record must still count here and be gone once Send returns.
          recordsDuringNestedCall = hook_.RecordCount();
        }
        return 0;
      });
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));

  Send(1);
  EXPECT_EQ(recordsDuringNestedCall, 1u);
  EXPECT_EQ(hook_.RecordCount(), 0u);
}

TEST_F(MessageHookTest, SubclassFailuresAreReportedAndReturnFalse) {
  const WindowHandle foreign = windows_->CreateWindow("STATIC", "other");
  windows_->PretendOtherProcess(foreign);
  struct Case {
    WindowHandle window;
    std::int32_t ordinal;
    std::string text;
  };
  // One row for each way to be refused: no handle, a handle no window has, a window of another
  // process, and ordinals on either side of the single valid one, 1.
  const std::vector<Case> cases = {
      {0, 1, "Invalid window handle"},
      {0x1234, 1, "Invalid window handle"},
      {foreign, 1, "Window handle belongs to another process"},
      {window_, 2, "Callback method not found"},
      {window_, 0, "Callback method not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(hook_.sc_Subclass(c.window, 0, c.ordinal, nullptr, true));
    ExpectReport("sc_Subclass", c.text);
  }
  EXPECT_EQ(hook_.RecordCount(), 0u);
}

// The code 5 given to the fake comes back in the report as #5. The entry must be taken out again
// after the failure, or the last attempt would be refused as already subclassed.
TEST_F(MessageHookTest, FailedProcedureReplacementReportsTheErrorAndLeavesNoEntry) {
  windows_->FailAt(platform::FakeWindowSystem::Call::SetWindowProc, 1, 5);
  EXPECT_FALSE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  ExpectReport("sc_Subclass", "SetWindowLong failed, error #5");
  EXPECT_EQ(hook_.RecordCount(), 0u);
  EXPECT_EQ(Send(kData), 7);

  // The window can be hooked afterwards.
  EXPECT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
}

TEST_F(MessageHookTest, HookingTwiceIsRefusedAndTheFirstHookKeepsWorking) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);

  EXPECT_FALSE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  ExpectReport("sc_Subclass", "Window handle is already subclassed");
  EXPECT_EQ(log_->Lines().back(),
            "WaveInRecorder.sc_Subclass: Window handle is already subclassed");

  // A result of 107 and a single call show that the refused attempt did not chain a second hook,
  // which would have added 100 twice.
  EXPECT_EQ(Send(kData), 107);
  EXPECT_EQ(calls_.size(), 1u);
}

// Before any window is hooked, unhooking reports under its own name and watching reports that
// subclassing hasn't started. Once one window is hooked, an unknown window is reported by
// zMap_hWnd for both kinds of operation.
TEST_F(MessageHookTest, OperationsOnWindowsWithoutARecordReport) {
  hook_.sc_UnSubclass(window_);
  ExpectReport("sc_UnSubclass", "Window handle isn't subclassed");
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  ExpectReport("zMap_hWnd", "Subclassing hasn't been started");

  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  const WindowHandle other = windows_->CreateWindow("STATIC", "other");
  // Counted here so that the last check proves one report for each of the two failing calls, with
  // none doubled.
  const std::size_t before = log_->Lines().size();
  EXPECT_EQ(hook_.sc_CallPrevious(other, 1, 0, 0), 0);
  ExpectReport("zMap_hWnd", "Window handle isn't subclassed");
  hook_.sc_UnSubclass(other);
  ExpectReport("zMap_hWnd", "Window handle isn't subclassed");
  EXPECT_EQ(log_->Lines().size(), before + 2);
}

TEST_F(MessageHookTest, MessageTableTakes32NumbersAndRefusesMoreEvenAfterRemovals) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  for (std::int32_t m = 1; m <= 32; ++m)
    hook_.sc_WatchMsg(window_, m, MessageHook::kWatchAfter);
  EXPECT_TRUE(log_->Lines().empty());
  // Entry 0 of a table holds the count and the numbers follow from entry 1.
  EXPECT_EQ((*hook_.AfterTable(window_))[0], 32);

  hook_.sc_WatchMsg(window_, 33, MessageHook::kWatchAfter);
  ExpectReport("zAddMsg", "Message table overflow. Either increase the value of Const "
                          "MSG_ENTRIES or use ALL_MESSAGES instead of specific message values");

  // Removal sets entry 5 to 0, but a table that has reached 32 still refuses a new number: the
  // second add is reported and the entry stays 0.
  hook_.sc_UnwatchMsg(window_, 5, MessageHook::kWatchAfter);
  hook_.sc_WatchMsg(window_, 33, MessageHook::kWatchAfter);
  EXPECT_EQ(log_->Lines().size(), 2u);
  EXPECT_EQ((*hook_.AfterTable(window_))[5], 0);
}

// Adding 300 again changes nothing. Removing 200 frees entry 2 without moving 300, and 400 then
// takes that entry, so the count stays 3.
TEST_F(MessageHookTest, AddingReusesFreedEntriesAndIgnoresNumbersAlreadyPresent) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  for (std::int32_t m : {100, 200, 300})
    hook_.sc_WatchMsg(window_, m, MessageHook::kWatchBefore);
  hook_.sc_WatchMsg(window_, 300, MessageHook::kWatchBefore);
  hook_.sc_UnwatchMsg(window_, 200, MessageHook::kWatchBefore);
  hook_.sc_WatchMsg(window_, 400, MessageHook::kWatchBefore);
  const MessageTable& table = *hook_.BeforeTable(window_);
  EXPECT_EQ(table[0], 3);
  EXPECT_EQ(table[1], 100);
  EXPECT_EQ(table[2], 400);
  EXPECT_EQ(table[3], 300);

  // Every message, then one number: a table of that one number.
  hook_.sc_WatchMsg(window_, MessageHook::kAllMessages, MessageHook::kWatchBefore);
  // A count of -1 stands for every message. Adding a single number afterwards starts the table
  // again at 1 instead of extending it. The same reference is read throughout, so the table must
  // stay where it is.
  EXPECT_EQ(table[0], -1);
  hook_.sc_WatchMsg(window_, 500, MessageHook::kWatchBefore);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[1], 500);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(MessageHookTest, RemovingAnAbsentMessageReportsItInHexadecimal) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  hook_.sc_UnwatchMsg(window_, kData, MessageHook::kWatchAfter);
  ExpectReport("zDelMsg", "Message &H3C0 not found in table");
  EXPECT_EQ(log_->Lines().back(), "WaveInRecorder.zDelMsg: Message &H3C0 not found in table");
  EXPECT_EQ(box_->Log().back().text, "Message &H3C0 not found in table.");
  EXPECT_EQ(box_->Log().back().title, "Error in WaveInRecorder.zDelMsg");
}

// With one argument sc_UserValue reads, with two it writes, and the callback gets the new value on
// the next message. sc_CallPrevious goes to the window's own procedure and returns its 7.
TEST_F(MessageHookTest, UserValueAndCallPrevious) {
  ASSERT_TRUE(hook_.sc_Subclass(window_, 3, 1, nullptr, true));
  EXPECT_EQ(hook_.sc_UserValue(window_), 3);
  hook_.sc_UserValue(window_, 9);
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  Send(kData);
  EXPECT_EQ(seenUserValue_, 9);
  EXPECT_EQ(hook_.sc_CallPrevious(window_, 77, 0, 0), 7);
  EXPECT_EQ(previousCalls_.back(), 77u);
}

TEST_F(MessageHookTest, ReleaseAllUnhooksEveryWindowAndDropsTheMap) {
  const WindowHandle second = windows_->CreateWindow("STATIC", "second");
  ASSERT_TRUE(hook_.sc_Subclass(window_, 0, 1, nullptr, true));
  ASSERT_TRUE(hook_.sc_Subclass(second, 0, 1, nullptr, true));
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  hook_.sc_ReleaseAll();
  EXPECT_TRUE(log_->Lines().empty());

  Send(kData);
  EXPECT_TRUE(calls_.empty());
  // The text is the one given before any window was hooked, so the map itself is gone, not merely
  // empty.
  hook_.sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  ExpectReport("zMap_hWnd", "Subclassing hasn't been started");
}

// The window outlives the hook here. Its procedure must be restored on destruction, without a
// message to trigger it, or the send would run into a destroyed object.
TEST_F(MessageHookTest, DestroyedHookHandsTheWindowBackToItsProcedure) {
  auto hook = std::make_unique<MessageHook>("WaveInRecorder", owner_,
                                            MessageHook::Platform{windows_, log_, box_});
  ASSERT_TRUE(hook->sc_Subclass(window_, 0, 1, nullptr, true));
  hook->sc_WatchMsg(window_, kData, MessageHook::kWatchAfter);
  hook.reset();
  EXPECT_EQ(Send(kData), 7);
  EXPECT_TRUE(calls_.empty());
}

} // namespace
} // namespace corbelle
