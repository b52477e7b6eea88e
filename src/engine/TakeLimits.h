#pragma once

namespace corbelle {

// The ranges a user may give a take's sound-activated options, whichever front end takes them:
// the Recording options dialog's fields and the remembered values' checks, and corbelle-rec's
// options, which refuse a value outside them. The pre-roll is kept in memory for the whole take
// (60 s of 96 kHz stereo is 23 MB).
struct TakeLimits {
  static constexpr double kMinThresholdDb = -120, kMaxThresholdDb = 0;
  static constexpr double kMaxHoldSeconds = 3600;
  static constexpr double kMaxPreRollSeconds = 60;
};

} // namespace corbelle
