#pragma once

#include "platform/system/FailurePlan.h"
#include "platform/system/trash/Trash.h"

#include <string>
#include <vector>

namespace corbelle::platform {

// Keeps the paths it was asked to move, and moves nothing; a chosen move fails.
class FakeTrash final : public Trash {
public:
  enum class Call { Move };

  bool Move(const std::string& path, std::string& reason) override {
    if (plan_.Called(Call::Move)) {
      reason = "the trash is full";
      return false;
    }
    moved_.push_back(path);
    return true;
  }

  FailurePlan<Call>& Plan() { return plan_; }
  const std::vector<std::string>& Moved() const { return moved_; }

private:
  FailurePlan<Call> plan_;
  std::vector<std::string> moved_;
};

} // namespace corbelle::platform
