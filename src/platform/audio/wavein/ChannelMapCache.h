#pragma once

#include <pulse/channelmap.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace corbelle::platform {

// The channel maps of a server's sources as last asked (ServerChannels), so that a take's start
// asks the server once for both the pick and the stream's positions instead of connecting for
// each. Forgotten at every scan of the devices, which is when a source that changed is looked
// for again.
class ChannelMapCache {
public:
  explicit ChannelMapCache(std::chrono::milliseconds answerTime) : answerTime_(answerTime) {}

  // The source by the server's name of it, or the default source for "".
  std::optional<pa_channel_map> Of(const std::string& source);
  void Forget() { known_.clear(); }

private:
  std::chrono::milliseconds answerTime_;
  std::map<std::string, std::optional<pa_channel_map>> known_;
};

} // namespace corbelle::platform
