#pragma once

#include "platform/audio/mixer/Mixer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle::platform {

// One open mixer as a backend sees it: its tree of lines, read afresh on every call, and the
// values of its controls. TopologyMixer turns it into the calls of Mixer.
class MixerTopology {
public:
  struct Line {
    std::uint32_t componentType = 0;
    std::uint32_t channels = 1;
    std::string name;
    std::vector<MixerControl> controls;
  };
  struct Destination {
    Line line;
    std::vector<Line> sources;
  };

  virtual ~MixerTopology() = default;

  virtual std::string ProductName() const = 0;
  virtual MixerStatus Read(std::vector<Destination>& destinations) = 0;
  // A volume has one value per channel, a multiplexer one per item; at most values.size() are
  // read or written. A volume given fewer values than it has channels gives the last value to the
  // rest.
  virtual MixerStatus GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) = 0;
  virtual MixerStatus SetValues(std::uint32_t controlId, std::span<const std::uint32_t> values) = 0;
};

} // namespace corbelle::platform
