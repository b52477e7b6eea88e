#pragma once

#include <string>

namespace corbelle::platform {

// The application event log: error entries, one line each.
class EventLog {
public:
  virtual ~EventLog() = default;
  virtual void LogError(const std::string& line) = 0;
};

} // namespace corbelle::platform
