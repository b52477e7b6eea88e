#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corbelle::platform {

// "Channel 1" to "Channel N": the names of channels whose places nobody tells.
std::vector<std::string> NumberedChannels(std::uint16_t count);

} // namespace corbelle::platform
