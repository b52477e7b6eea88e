/*
 * Builds the program's playback from a comma-separated list of backend names. Each name is looked
 * up in a fixed table, and the rows found go, in the order of the list, to an OrderedPlayback
 * together with the event log.
 */
#include "platform/audio/playback/SystemPlayback.h"

#include "platform/audio/playback/AlsaPlaybackStream.h"
#include "platform/audio/playback/NullPlaybackStream.h"
#include "platform/audio/playback/OrderedPlayback.h"
#include "platform/audio/playback/PipeWirePlaybackStream.h"
#include "platform/audio/playback/PulsePlaybackStream.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

namespace corbelle::platform {

namespace {

// Leaves out "null", so silent output has to be named explicitly.
constexpr const char* kDefaultOrder = "pipewire,pulse,alsa";

// Gives the null stream the signature the table needs; it has no failure to report, so the reason
// stays unused.
std::unique_ptr<PlaybackStream> OpenNull(std::uint32_t rate, std::uint16_t channels,
                                         std::shared_ptr<PlaybackSource> source, std::string&) {
  return std::make_unique<NullPlaybackStream>(rate, channels, std::move(source));
}

// Each backend by the name CORBELLE_CAPTURE gives it, as the capture's table has them.
const std::array<OrderedPlayback::Backend, 4> kBackends{{
    {"pipewire", &PipeWirePlaybackStream::Open},
    {"pulse", &PulsePlaybackStream::Open},
    {"alsa", &AlsaPlaybackStream::Open},
    {"null", &OpenNull},
}};

} // namespace

std::shared_ptr<PlaybackOutput> MakeSystemPlayback(std::shared_ptr<EventLog> eventLog) {
  const char* chosen = std::getenv("CORBELLE_CAPTURE");
  // A variable set to nothing counts as unset.
  std::istringstream order(chosen != nullptr && *chosen != '\0' ? chosen : kDefaultOrder);
  std::vector<OrderedPlayback::Backend> backends;
  for (std::string name; std::getline(order, name, ',');) {
    const auto row = std::find_if(kBackends.begin(), kBackends.end(),
                                  [&](const auto& backend) { return backend.name == name; });
    // Names must match exactly: "pulse, alsa" yields only pulse, because of the space. Unknown
    // names are skipped, and a repeated name is added again.
    if (row != kBackends.end()) backends.push_back(*row);
  }
  return std::make_shared<OrderedPlayback>(std::move(backends), std::move(eventLog));
}

} // namespace corbelle::platform
