#pragma once

#include <pulse/channelmap.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

class PulseClient;

// The channel positions of a sound server's source, asked through libpulse (which PipeWire's
// server speaks as well): what the source delivers a stream opened at its own count and
// positions, each channel as it is.
class ServerChannels {
public:
  // The source by the server's name of it, or the server's default source for ""; none when no
  // server answers within answerTime or it has no such source.
  static std::optional<pa_channel_map> Of(const std::string& source,
                                          std::chrono::milliseconds answerTime);
  // The same on a connection of the caller's.
  static std::optional<pa_channel_map> Of(PulseClient& client, const std::string& source);
  // "Front Left", "Rear Right", "Auxiliary 2": the server's names of the positions.
  static std::vector<std::string> Names(const pa_channel_map& map);
};

} // namespace corbelle::platform
