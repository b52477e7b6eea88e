/*
 * Asks the server only for a source not yet in the map; an empty answer is kept as well, until
 * Forget.
 */
#include "platform/audio/wavein/ChannelMapCache.h"

#include "platform/audio/wavein/ServerChannels.h"

namespace corbelle::platform {

std::optional<pa_channel_map> ChannelMapCache::Of(const std::string& source) {
  const auto known = known_.find(source);
  if (known != known_.end()) return known->second;
  return known_[source] = ServerChannels::Of(source, answerTime_);
}

} // namespace corbelle::platform
