/*
 * Asks the sound server for the channel map of one source. An empty name takes two questions,
 * first for the default source's name and then for that source; a given name takes only the
 * second. The callbacks write into a Found on the asking function's stack, which works because
 * Await does not return while an operation can still call back.
 */
#include "platform/audio/wavein/ServerChannels.h"

#include "platform/audio/wavein/PulseClient.h"

#include <pulse/introspect.h>

namespace corbelle::platform {

namespace {

struct Found {
  std::string name;
  std::optional<pa_channel_map> map;
};

void OnServer(pa_context*, const pa_server_info* info, void* found) {
  if (info != nullptr && info->default_source_name != nullptr)
    static_cast<Found*>(found)->name = info->default_source_name;
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* found) {
  // The server answers with a list: a call for the source with eol at 0, then a closing call
  // without info. An unknown source brings a negative eol, so the map stays empty.
  if (eol == 0 && info != nullptr) static_cast<Found*>(found)->map = info->channel_map;
}

} // namespace

std::optional<pa_channel_map> ServerChannels::Of(const std::string& source,
                                                 std::chrono::milliseconds answerTime) {
  std::string reason;
  const auto client = PulseClient::Connect(answerTime, reason);
  return client == nullptr ? std::nullopt : Of(*client, source);
}

std::optional<pa_channel_map> ServerChannels::Of(PulseClient& client, const std::string& source) {
  Found found{source, std::nullopt};
  if (found.name.empty() &&
      !client.Await(pa_context_get_server_info(client.Context(), &OnServer, &found)))
    return std::nullopt;
  if (found.name.empty()) return std::nullopt;
  client.Await(
      pa_context_get_source_info_by_name(client.Context(), found.name.c_str(), &OnSource, &found));
  return found.map;
}

std::vector<std::string> ServerChannels::Names(const pa_channel_map& map) {
  std::vector<std::string> names;
  for (std::uint8_t c = 0; c < map.channels; ++c)
    names.emplace_back(pa_channel_position_to_pretty_string(map.map[c]));
  return names;
}

} // namespace corbelle::platform
