#include "platform/system/eventlog/SyslogEventLog.h"

#include <syslog.h>

namespace corbelle::platform {

void SyslogEventLog::LogError(const std::string& line) {
  // openlog keeps the ident pointer, so it must outlive the process's logging.
  static const char kIdent[] = "corbelle";
  openlog(kIdent, LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", line.c_str());
}

} // namespace corbelle::platform
