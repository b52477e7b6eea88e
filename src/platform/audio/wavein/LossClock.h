#pragma once

#include <chrono>
#include <cstdint>

namespace corbelle::platform {

// Finds the frames a sound server dropped without a word. PulseAudio drops what a record stream
// cannot hold while its client does not read (stopped, or its thread stalled) and tells nothing:
// the stream's byte counts and timing go on as if nothing were missing. What shows the loss is
// the wall clock: after a stall the server sends what it held at once, then what comes new at
// the source's pace, and the frames that arrived fall short of the time that passed by the
// frames dropped. This compares the two at each arrival, following the slow drift between the
// source's clock and the system's, and names a shortfall once the arrivals keep pace again
// (the first of them follows the gap): one comes about the usual time after the one before, and
// about as far behind the clock.
class LossClock {
public:
  using Clock = std::chrono::steady_clock;

  // interval: how often the server is asked to send a block to the stream (it may send more
  // often, as the source gives).
  LossClock(std::uint32_t rate, std::chrono::milliseconds interval)
      : rate_(rate), interval_(interval) {}

  // The next arrival starts the count anew (after a start).
  void Restart() { started_ = false; }
  // frames arrived at now; returns the frames missing just before them (0 mostly).
  std::uint64_t Arrived(std::uint64_t frames, Clock::time_point now);

private:
  double Due(Clock::time_point now) const;
  bool Paced(double behind, Clock::time_point now) const;
  double Threshold(std::uint64_t frames) const;
  std::uint64_t Shortfall(double behind, double threshold);
  void Follow(double behind, double threshold);

  std::uint32_t rate_;
  Clock::duration interval_;
  bool started_ = false;
  Clock::time_point start_;
  Clock::time_point previous_; // the previous arrival
  Clock::duration gap_{};      // the usual time between two arrivals
  double counted_ = 0;         // frames arrived or named lost since start_
  double usual_ = 0;           // how far arrivals usually are behind the clock, in frames
  double last_ = 0;            // how far behind the clock the previous arrival left the count
  bool short_ = false;         // arrivals fall short of the clock beyond the threshold
  Clock::time_point shortSince_;
};

} // namespace corbelle::platform
