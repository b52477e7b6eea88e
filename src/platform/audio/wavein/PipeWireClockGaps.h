#pragma once

#include <cstdint>
#include <optional>

namespace corbelle::platform {

// The frames a PipeWire capture stream never received, read from the graph's clock. When a
// stream holds every buffer (its reader stalled) the graph drops the cycles it cannot hand over,
// and its clock goes on: the ticks between two buffers say how many frames should lie between
// them.
class PipeWireClockGaps {
public:
  // The graph's clock at the cycle that filled a buffer: ticks, each lasting num/denom seconds.
  struct Clock {
    std::uint64_t ticks = 0;
    std::uint32_t num = 0;
    std::uint32_t denom = 0;
  };

  explicit PipeWireClockGaps(std::uint32_t streamRate) : streamRate_(streamRate) {}

  // Forgets the clock, as after a pause, when the graph ran on without the stream.
  void Restart() { origin_.reset(); }
  // A buffer of frames, with the clock of its cycle where that is known; returns the frames
  // missing just before it.
  std::uint64_t Missing(std::uint64_t frames, const std::optional<Clock>& clock);

private:
  struct Origin {
    Clock clock;
    std::uint64_t covered = 0; // frames accounted for before the buffer of that cycle
  };

  std::uint32_t streamRate_;
  std::optional<Origin> origin_;
  std::uint64_t covered_ = 0; // frames delivered or reported lost
};

} // namespace corbelle::platform
