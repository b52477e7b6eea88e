#pragma once

#include "platform/desktop/remote/RemoteBus.h"

#include <string>
#include <vector>

namespace corbelle {

// The command a desktop shortcut runs (corbelle --start, --stop, --toggle, --marker TEXT): one
// call to the running window, and the exit status a script reads.
class RemoteCommand {
public:
  static constexpr int kDone = 0;
  static constexpr int kNotDone = 1; // no window running, or the call refused

  // Sends the method with its arguments to the window; on kNotDone, why, for standard error.
  static int Send(platform::RemoteBus& bus, const std::string& method,
                  const std::vector<std::string>& arguments, std::string& why);
};

} // namespace corbelle
