#pragma once

#include <string>

namespace corbelle::platform {

// Opens an address with the desktop's handler for it. Never builds a command line.
class Shell {
public:
  virtual ~Shell() = default;
  virtual bool Open(const std::string& address) = 0;
};

} // namespace corbelle::platform
