/*
 * Makes one call to the window's bus name and turns the answer into an exit status and a text for
 * the user.
 */
#include "remote/RemoteCommand.h"

#include "remote/Recorder1.h"

namespace corbelle {

int RemoteCommand::Send(platform::RemoteBus& bus, const std::string& method,
                        const std::vector<std::string>& arguments, std::string& why) {
  const platform::RemoteAnswer answer =
      bus.Call(Recorder1::kBusName, Recorder1::kPath, Recorder1::kInterface, method, arguments);
  if (answer.Done()) return kDone;
  // These two errors mean no window was reached; other errors pass their own message on.
  if (answer.error == platform::RemoteBus::kNoOwner)
    why = "no Corbelle window is running";
  else if (answer.error == platform::RemoteBus::kNoBus)
    why = "no Corbelle window can be reached: " + answer.message;
  else
    why = answer.message;
  return kNotDone;
}

} // namespace corbelle
