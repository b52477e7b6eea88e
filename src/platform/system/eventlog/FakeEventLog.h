#pragma once

#include "platform/system/eventlog/EventLog.h"

#include <vector>

namespace corbelle::platform {

// Keeps the lines for a test to read.
class FakeEventLog final : public EventLog {
public:
  void LogError(const std::string& line) override { lines_.push_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }

private:
  std::vector<std::string> lines_;
};

} // namespace corbelle::platform
