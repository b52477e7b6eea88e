/*
 * Records each address passed to Open, in call order, for a test to read back; nothing is
 * launched, and even an empty address succeeds.
 */
#pragma once

#include "platform/shell/Shell.h"

#include <vector>

namespace corbelle::platform {

class FakeShell final : public Shell {
public:
  bool Open(const std::string& address) override {
    opened_.push_back(address);
    return true;
  }
  const std::vector<std::string>& Opened() const { return opened_; }

private:
  std::vector<std::string> opened_;
};

} // namespace corbelle::platform
