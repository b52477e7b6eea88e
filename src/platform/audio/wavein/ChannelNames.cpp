/*
 * Numbers from 1, so a count of 2 gives "Channel 1" and "Channel 2", and 0 an empty list.
 */
#include "platform/audio/wavein/ChannelNames.h"

namespace corbelle::platform {

std::vector<std::string> NumberedChannels(std::uint16_t count) {
  std::vector<std::string> names;
  for (std::uint16_t c = 1; c <= count; ++c)
    names.push_back("Channel " + std::to_string(c));
  return names;
}

} // namespace corbelle::platform
