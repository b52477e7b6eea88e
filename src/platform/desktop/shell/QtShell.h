/*
 * Opens addresses through Qt's desktop services and folders through a separate xdg-open process.
 */
#pragma once

#include "platform/desktop/shell/Shell.h"

namespace corbelle::platform {

class QtShell final : public Shell {
public:
  bool Open(const std::string& address) override;
  bool OpenFolder(const std::string& path) override;
};

} // namespace corbelle::platform
