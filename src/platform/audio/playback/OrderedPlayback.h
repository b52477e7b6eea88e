#pragma once

#include "platform/audio/playback/PlaybackOutput.h"
#include "platform/system/eventlog/EventLog.h"

#include <functional>
#include <vector>

namespace corbelle::platform {

// The playback backends tried in order, as the capture's are: each failed try is logged with its
// reason, the first stream that opens is the one played.
class OrderedPlayback final : public PlaybackOutput {
public:
  using Opener = std::function<std::unique_ptr<PlaybackStream>(
      std::uint32_t rate, std::uint16_t channels, std::shared_ptr<PlaybackSource> source,
      std::string& reason)>;
  struct Backend {
    std::string name;
    Opener open;
  };

  OrderedPlayback(std::vector<Backend> backends, std::shared_ptr<EventLog> eventLog);

  std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                       std::shared_ptr<PlaybackSource> source,
                                       std::string& reason) override;

private:
  std::vector<Backend> backends_;
  std::shared_ptr<EventLog> eventLog_;
};

} // namespace corbelle::platform
