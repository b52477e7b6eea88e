#pragma once

#include "platform/system/eventlog/EventLog.h"

namespace corbelle::platform {

// Writes error entries to syslog under the ident "corbelle".
class SyslogEventLog final : public EventLog {
public:
  void LogError(const std::string& line) override;
};

} // namespace corbelle::platform
