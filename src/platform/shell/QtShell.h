/*
 * Hands addresses to the desktop through Qt, behind the Shell interface.
 */
#pragma once

#include "platform/shell/Shell.h"

namespace corbelle::platform {

class QtShell final : public Shell {
public:
  bool Open(const std::string& address) override;
};

} // namespace corbelle::platform
