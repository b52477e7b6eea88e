/*
 * Turns the remembered options into a take plan in seconds and bytes; a value whose switch is off
 * leaves the plan's own default in place.
 */
#include "settings/RememberedOptions.h"

namespace corbelle {

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

} // namespace

TakePlan RememberedOptions::Plan() const {
  TakePlan plan;
  if (startAt.on) plan.startAt = startAt.value;
  if (stopAt.on) plan.stopAt = stopAt.value;
  TakeOptions& take = plan.take;
  if (stopAfter.on) take.stopAfterSeconds = stopAfter.value;
  // The product is 64-bit: 650 MB gives 681574400 bytes, and the largest setting, 1 << 20 MB,
  // gives 2^40, beyond 32 bits.
  if (maxSizeMb.on) take.maxBytes = static_cast<std::uint64_t>(maxSizeMb.value) * kMegabyte;
  if (thresholdDb.on) {
    take.thresholdDb = thresholdDb.value;
    take.holdSeconds = holdSeconds;
    take.preRollSeconds = preRollSeconds;
  }
  if (splitMinutes.on) take.splitSeconds = splitMinutes.value * 60.0;
  if (splitSizeMb.on) take.splitBytes = static_cast<std::uint64_t>(splitSizeMb.value) * kMegabyte;
  // Pauses exist only while a threshold is set, so the stored wish alone does not split.
  take.splitOnPause = splitOnPause && thresholdDb.on;
  return plan;
}

} // namespace corbelle
