#include "inputs/DriftController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corbelle {

namespace {

constexpr int kSettleMeasures = 10;
constexpr double kResponseSeconds = 30.0;
constexpr double kDamping = 1.0;
constexpr double kLimit = 0.001;

} // namespace

DriftController::DriftController(int rate) : rate_(rate) {}

double DriftController::Update(double backlogFrames, double seconds) {
  if (measured_ < kSettleMeasures) {
    targetSum_ += backlogFrames;
    ++measured_;
    return 1.0;
  }
  // The loop's natural frequency w and damping z: a backlog off by e frames moves the ratio by
  // 2 z w e / rate at once and by w^2 e / rate per second.
  const double w = 2.0 * std::numbers::pi / kResponseSeconds;
  const double error = backlogFrames - targetSum_ / kSettleMeasures;
  largestOffset_ = std::max(largestOffset_, std::abs(error));
  integral_ = std::clamp(integral_ + w * w * error / rate_ * seconds, -kLimit, kLimit);
  const double ratio = integral_ + 2.0 * kDamping * w * error / rate_;
  return 1.0 + std::clamp(ratio, -kLimit, kLimit);
}

} // namespace corbelle
