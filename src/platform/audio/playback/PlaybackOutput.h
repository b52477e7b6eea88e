#pragma once

#include "platform/audio/playback/PlaybackSource.h"
#include "platform/audio/playback/PlaybackStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corbelle::platform {

// Where sound is played: the system's default output, reached by the first backend that answers.
class PlaybackOutput {
public:
  virtual ~PlaybackOutput() = default;
  // A paused stream at that rate and channel count pulling from source; null, with the reason
  // for the user, when no backend could open one.
  virtual std::unique_ptr<PlaybackStream> Open(std::uint32_t rate, std::uint16_t channels,
                                               std::shared_ptr<PlaybackSource> source,
                                               std::string& reason) = 0;
};

} // namespace corbelle::platform
