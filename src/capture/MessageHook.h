#pragma once

#include "capture/HookOwner.h"
#include "capture/HookRecord.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/desktop/window/WindowSystem.h"
#include "platform/system/eventlog/EventLog.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// Routes chosen messages of hooked windows to an owner's callback, before or after the window's
// previous procedure runs. Its errors go to the event log and to a warning box, under the name
// of the class that uses it.
class MessageHook {
public:
  static constexpr std::int32_t kAllMessages = -1;
  static constexpr std::int32_t kMsgEntries = 32;
  static constexpr std::int32_t kWatchBefore = 1;
  static constexpr std::int32_t kWatchAfter = 2;

  struct Platform {
    std::shared_ptr<platform::WindowSystem> windows;
    std::shared_ptr<platform::EventLog> eventLog;
    std::shared_ptr<platform::MessageBox> messageBox;
  };

  MessageHook(std::string className, const HookOwner& defaultOwner, Platform platform);
  ~MessageHook();
  MessageHook(const MessageHook&) = delete;
  MessageHook& operator=(const MessageHook&) = delete;

  // owner nullptr: the default owner.
  bool sc_Subclass(platform::WindowHandle window, std::int32_t userValue, std::int32_t ordinal,
                   const HookOwner* owner, bool safety);
  void sc_UnSubclass(platform::WindowHandle window);
  void sc_WatchMsg(platform::WindowHandle window, std::int32_t message, std::int32_t when);
  void sc_UnwatchMsg(platform::WindowHandle window, std::int32_t message, std::int32_t when);
  platform::LResult sc_CallPrevious(platform::WindowHandle window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam);
  std::int32_t sc_UserValue(platform::WindowHandle window);
  void sc_UserValue(platform::WindowHandle window, std::int32_t value);
  void sc_ReleaseAll();

  // The hooked window's message tables, for inspection; nullptr when it has no live record.
  const MessageTable* BeforeTable(platform::WindowHandle window) const;
  const MessageTable* AfterTable(platform::WindowHandle window) const;
  // Records still holding a window's procedure (live or unhooked but not yet released).
  std::size_t RecordCount() const { return records_.size(); }

private:
  void zAddMsg(std::int32_t message, MessageTable& table);
  void zDelMsg(std::int32_t message, MessageTable& table);
  HookRecord* zMap_hWnd(platform::WindowHandle window);
  void zReport(const std::string& routine, const std::string& text);
  static HookCallback zFindCallback(const HookOwner& owner, std::int32_t ordinal);

  platform::LResult Dispatch(HookRecord& record, platform::WindowHandle window,
                             std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // Ends one dispatch; the last one out of an unhooked record releases it.
  platform::LResult Leave(HookRecord& record, platform::WindowHandle window,
                          platform::LResult result);
  static bool Selects(const MessageTable& table, std::uint32_t message);
  const HookRecord* Live(platform::WindowHandle window) const;
  void Release(const HookRecord& record);

  std::string className_;
  const HookOwner& defaultOwner_;
  Platform platform_;
  std::optional<std::map<platform::WindowHandle, HookRecord*>> map_;
  std::vector<std::unique_ptr<HookRecord>> records_;
};

} // namespace corbelle
