#pragma once

#include "engine/TakeLimits.h"
#include "engine/TakePlan.h"

#include <cstdint>

namespace corbelle {

// What the Recording options dialog holds, as remembered between runs: every value with its
// switch, so a value switched off is still there when it is switched on again. The limits are
// the dialog's (those of the sound-activated options are every front end's: TakeLimits); nothing
// else sets these values.
struct RememberedOptions {
  // A value and whether it is used.
  template <typename T> struct Switched {
    bool on = false;
    T value{};
    bool operator==(const Switched&) const = default;
  };

  static constexpr std::int32_t kLastSecondOfDay = 24 * 60 * 60 - 1;
  // A start time never given: the dialog proposes the next whole minute.
  static constexpr std::int32_t kNoTime = -1;
  static constexpr std::int32_t kMaxSizeMb = 1 << 20;
  static constexpr std::int32_t kMaxSplitMinutes = 24 * 60;
  // A part stays below the 4 GB a WAV file can describe.
  static constexpr std::int32_t kMaxSplitSizeMb = 4095;
  // The dialog's step: less keeps nothing worth the open device.
  static constexpr double kMinKeepBeforeSeconds = 0.1;

  // Timer: times of day in seconds after midnight, the duration in seconds.
  Switched<std::int32_t> startAt{false, kNoTime};
  Switched<std::int32_t> stopAt;
  Switched<std::int32_t> stopAfter;
  Switched<std::int32_t> maxSizeMb{false, 650};
  // Sound-activated: the threshold's switch is the group's.
  Switched<double> thresholdDb{false, -30};
  double holdSeconds = 2;
  double preRollSeconds = 0;
  // Split into files.
  Switched<std::int32_t> splitMinutes{false, 60};
  Switched<std::int32_t> splitSizeMb{false, 650};
  bool splitOnPause = false; // only with sound-activated recording, whose pauses it splits at
  // The window listens while idle and Start writes this many seconds first (the pre-roll's
  // limits: TakeLimits).
  Switched<double> keepBefore{false, 5};

  // The plan of the next takes: only what is switched on.
  TakePlan Plan() const;

  bool operator==(const RememberedOptions&) const = default;
};

} // namespace corbelle
