#pragma once

#include "platform/system/clock/Clock.h"

#include <cstdint>
#include <optional>

namespace corbelle {

// How a take runs on its own: when it starts and stops, whether it records only while there is
// sound, and where it continues in a new file. The defaults record from Start to Stop into one
// file.
struct TakeOptions {
  // Timer. The capture runs from Start (levels show) but nothing is written before startAt.
  std::optional<platform::Clock::TimePoint> startAt;
  std::optional<platform::Clock::TimePoint> stopAt;
  double stopAfterSeconds = 0; // of recording in the file; 0 = no limit
  std::uint64_t maxBytes = 0;  // of all the take's files together; 0 = no limit

  // Sound-activated: written while the level after the effects is at or above the threshold, and
  // for holdSeconds after it fell below; preRollSeconds before each resume are written first.
  std::optional<double> thresholdDb;
  double holdSeconds = 2.0;
  double preRollSeconds = 0;

  // Split: a new file every that many seconds or bytes (0 = never), or at every pause.
  double splitSeconds = 0;
  std::uint64_t splitBytes = 0;
  bool splitOnPause = false;

  bool Splits() const { return splitSeconds > 0 || splitBytes > 0 || splitOnPause; }
};

} // namespace corbelle
