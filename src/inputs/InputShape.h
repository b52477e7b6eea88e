#pragma once

#include <chrono>
#include <string>

namespace corbelle {

// The clock of the moments blocks were captured at: one for every input of a take, so that their
// moments compare.
using InputClock = std::chrono::steady_clock;
using InputTime = InputClock::time_point;

// One input of a take: its name for the warning that it is lost, its channel count and its gain.
struct InputShape {
  std::string name;
  int channels = 1;
  double gainDb = 0.0;
};

// How the inputs become the take's channels: each input's channels in order (separate), or every
// input summed into `channels` channels (mixed).
struct JoinLayout {
  bool mixed = false;
  int channels = 0;
};

} // namespace corbelle
