/*
 * Puts its own dispatch in front of a window's procedure and calls an owner's callback for the
 * messages picked for that window. The map finds a live hook's record by window handle, while
 * records_ owns the records and keeps one past its unhook until no dispatch runs on it. A window
 * must be hooked before messages can be added to its before and after tables, which Dispatch then
 * consults. Unhooking empties the tables and marks the record; Leave later gives the window its
 * previous procedure back.
 */
#include "capture/MessageHook.h"

#include <algorithm>
#include <cstdio>

namespace corbelle {

using platform::LResult;
using platform::WindowHandle;

// Keeps a reference to defaultOwner, not a copy, so the owner must outlive the hook. Its callbacks
// are first looked at in sc_Subclass and may be added after this constructor has run.
MessageHook::MessageHook(std::string className, const HookOwner& defaultOwner, Platform platform)
    : className_(std::move(className)), defaultOwner_(defaultOwner),
      platform_(std::move(platform)) {}

MessageHook::~MessageHook() {
  // A window outlives its hook, so its dispatch must not reach this object any more: give every
  // window that still runs through a record its previous procedure back, newest record first.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    platform_.windows->SetWindowProc((*it)->window, (*it)->previous);
}

bool MessageHook::sc_Subclass(WindowHandle window, std::int32_t userValue, std::int32_t ordinal,
                              const HookOwner* owner, bool /*safety*/) {
  const std::string routine = "sc_Subclass";
  if (!platform_.windows->IsWindow(window)) {
    zReport(routine, "Invalid window handle");
    return false;
  }
  if (platform_.windows->WindowProcess(window) != platform_.windows->CurrentProcess()) {
    zReport(routine, "Window handle belongs to another process");
    return false;
  }
  if (owner == nullptr) owner = &defaultOwner_;
  HookCallback callback = zFindCallback(*owner, ordinal);
  if (!callback) {
    zReport(routine, "Callback method not found");
    return false;
  }
  if (!map_) map_.emplace();
  if (map_->contains(window)) {
    zReport(routine, "Window handle is already subclassed");
    return false;
  }
  auto record = std::make_unique<HookRecord>();
  HookRecord* raw = record.get();
  raw->window = window;
  raw->owner = owner;
  raw->callback = std::move(callback);
  raw->userValue = userValue;
  (*map_)[window] = raw;
  // The lambda's raw pointer stays valid because moving the unique_ptr into records_ does not move
  // the record itself.
  platform::WindowProcedure previous = platform_.windows->SetWindowProc(
      window, [this, raw](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        return Dispatch(*raw, w, m, wp, lp);
      });
  if (!previous) {
    // The window keeps its own procedure, so nothing may point at the record any more.
    map_->erase(window);
    zReport(routine,
            "SetWindowLong failed, error #" + std::to_string(platform_.windows->LastError()));
    return false;
  }
  raw->previous = std::move(previous);
  records_.push_back(std::move(record));
  return true;
}

// Leaves the window's procedure alone, since a callback of this very window may be the caller.
// Dispatch goes on passing messages to the previous procedure until Leave sees depth 0; outside a
// dispatch that is at the end of the window's next message.
void MessageHook::sc_UnSubclass(WindowHandle window) {
  if (!map_) {
    zReport("sc_UnSubclass", "Window handle isn't subclassed");
    return;
  }
  HookRecord* record = zMap_hWnd(window);
  if (record == nullptr) return;
  record->shutdown = -1;
  zDelMsg(kAllMessages, record->before);
  zDelMsg(kAllMessages, record->after);
  map_->erase(window);
}

// when is a set of bits: 1 fills the before table, 2 the after table and 3 both.
void MessageHook::sc_WatchMsg(WindowHandle window, std::int32_t message, std::int32_t when) {
  HookRecord* record = zMap_hWnd(window);
  if (record == nullptr) return;
  if ((when & kWatchBefore) != 0) zAddMsg(message, record->before);
  if ((when & kWatchAfter) != 0) zAddMsg(message, record->after);
}

void MessageHook::sc_UnwatchMsg(WindowHandle window, std::int32_t message, std::int32_t when) {
  HookRecord* record = zMap_hWnd(window);
  if (record == nullptr) return;
  if ((when & kWatchBefore) != 0) zDelMsg(message, record->before);
  if ((when & kWatchAfter) != 0) zDelMsg(message, record->after);
}

// Goes straight to the previous procedure, past Dispatch, so this record's callback does not run
// for the call. After an unhook the map no longer has the window, and the result is 0.
LResult MessageHook::sc_CallPrevious(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam) {
  HookRecord* record = zMap_hWnd(window);
  if (record == nullptr) return 0;
  return platform_.windows->CallWindowProc(record->previous, window, message, wParam, lParam);
}

std::int32_t MessageHook::sc_UserValue(WindowHandle window) {
  HookRecord* record = zMap_hWnd(window);
  return record == nullptr ? 0 : record->userValue;
}

void MessageHook::sc_UserValue(WindowHandle window, std::int32_t value) {
  if (HookRecord* record = zMap_hWnd(window)) record->userValue = value;
}

void MessageHook::sc_ReleaseAll() {
  if (!map_) return;
  // The handles are copied first because sc_UnSubclass erases from the map, which would invalidate
  // the iterator of a loop over it.
  std::vector<WindowHandle> windows;
  for (const auto& [window, record] : *map_)
    windows.push_back(window);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    sc_UnSubclass(*it);
  map_.reset();
}

// Slot 0 of a table holds the number of slots in use, or kAllMessages; the message numbers follow
// from slot 1.
void MessageHook::zAddMsg(std::int32_t message, MessageTable& table) {
  if (message == kAllMessages) {
    table[0] = kAllMessages;
    return;
  }
  const std::int32_t count = table[0];
  if (count >= kMsgEntries) {
    zReport("zAddMsg", "Message table overflow. Either increase the value of Const MSG_ENTRIES "
                       "or use ALL_MESSAGES instead of specific message values");
    return;
  }
  for (std::int32_t i = 1; i <= count; ++i) {
    auto& entry = table[static_cast<std::size_t>(i)];
    if (entry == 0) {
      entry = message;
      return;
    }
    if (entry == message) return;
  }
  // An all-messages table has count -1, so the loop above is skipped and the number becomes the
  // sole entry in slot 1, with a count of 1.
  const std::int32_t n = count < 1 ? 1 : count + 1;
  table[static_cast<std::size_t>(n)] = message;
  table[0] = n;
}

// Clearing a slot leaves the count alone, so the entries behind it stay in reach: removing 15 from
// {2, 15, 16} gives {2, 0, 16}, and zAddMsg can fill the 0 again.
void MessageHook::zDelMsg(std::int32_t message, MessageTable& table) {
  if (message == kAllMessages) {
    table[0] = 0;
    return;
  }
  for (std::int32_t i = 1; i <= table[0]; ++i) {
    auto& entry = table[static_cast<std::size_t>(i)];
    if (entry == message) {
      entry = 0;
      return;
    }
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(message));
  zReport("zDelMsg", std::string("Message &H") + hex + " not found in table");
}

HookRecord* MessageHook::zMap_hWnd(WindowHandle window) {
  if (!map_) {
    zReport("zMap_hWnd", "Subclassing hasn't been started");
    return nullptr;
  }
  const auto it = map_->find(window);
  if (it == map_->end()) {
    zReport("zMap_hWnd", "Window handle isn't subclassed");
    return nullptr;
  }
  return it->second;
}

void MessageHook::zReport(const std::string& routine, const std::string& text) {
  platform_.eventLog->LogError(className_ + "." + routine + ": " + text);
  platform_.messageBox->Show(text + ".", "Error in " + className_ + "." + routine,
                             platform::MessageBox::kWarning);
}

// Ordinals count from the end of the list: with three callbacks, 1 gives index 2 and 3 gives index
// 0. Out of range gives an empty callback, which sc_Subclass tests for.
HookCallback MessageHook::zFindCallback(const HookOwner& owner, std::int32_t ordinal) {
  const auto count = static_cast<std::int32_t>(owner.callbacks.size());
  if (ordinal < 1 || ordinal > count) return {};
  return owner.callbacks[static_cast<std::size_t>(count - ordinal)];
}

LResult MessageHook::Dispatch(HookRecord& record, WindowHandle window, std::uint32_t message,
                              std::uintptr_t wParam, std::intptr_t lParam) {
  // The whole dispatch counts in the depth, callbacks included: a callback that opens a modal
  // box lets the box's loop deliver further messages to this window, and the record must not be
  // released by one of those while the callback that holds it is still running.
  ++record.depth;
  bool handled = false;
  LResult result = 0;
  if (Selects(record.before, message) && record.callback) {
    // The callback may write handled, result and the user value. Setting handled ends the dispatch
    // with its result, and neither the previous procedure nor the after callback runs.
    record.callback(true, handled, result, window, message, wParam, lParam, record.userValue);
    if (handled) return Leave(record, window, result);
  }
  result = platform_.windows->CallWindowProc(record.previous, window, message, wParam, lParam);
  // An unhooked record has empty tables, so no callback runs after the unhook.
  if (Selects(record.after, message) && record.callback) {
    handled = false;
    record.callback(false, handled, result, window, message, wParam, lParam, record.userValue);
  }
  return Leave(record, window, result);
}

// Each return of Dispatch comes through here, so the depth stays balanced. If a nested dispatch at
// depth 2 unhooks the window, its Leave drops to 1 and keeps the record; the outer one reaches 0
// and frees it. Nothing may use record after that.
LResult MessageHook::Leave(HookRecord& record, WindowHandle window, LResult result) {
  --record.depth;
  if (record.depth == 0 && record.shutdown != 0) {
    // Unhooked and no dispatch in progress: the hook ends here.
    platform_.windows->SetWindowProc(window, record.previous);
    Release(record);
  }
  return result;
}

bool MessageHook::Selects(const MessageTable& table, std::uint32_t message) {
  const std::int32_t count = table[0];
  if (count == kAllMessages) return true;
  const auto number = static_cast<std::int32_t>(message);
  for (std::int32_t i = 1; i <= count; ++i)
    if (table[static_cast<std::size_t>(i)] == number) return true;
  return false;
}

// Looks up without a report, unlike zMap_hWnd, so a caller can ask whether a window is hooked.
const HookRecord* MessageHook::Live(WindowHandle window) const {
  if (!map_) return nullptr;
  const auto it = map_->find(window);
  return it == map_->end() ? nullptr : it->second;
}

const MessageTable* MessageHook::BeforeTable(WindowHandle window) const {
  const HookRecord* record = Live(window);
  return record == nullptr ? nullptr : &record->before;
}

const MessageTable* MessageHook::AfterTable(WindowHandle window) const {
  const HookRecord* record = Live(window);
  return record == nullptr ? nullptr : &record->after;
}

// Compares addresses only, because the reference dangles as soon as the matching record is erased.
void MessageHook::Release(const HookRecord& record) {
  std::erase_if(records_, [&](const auto& owned) { return owned.get() == &record; });
}

} // namespace corbelle
