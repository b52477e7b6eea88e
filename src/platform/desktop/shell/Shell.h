#pragma once

#include <string>

namespace corbelle::platform {

// Opens an address with the desktop's handler for it. Never builds a command line.
class Shell {
public:
  virtual ~Shell() = default;
  virtual bool Open(const std::string& address) = 0;
  // Shows a folder in the desktop's file manager (xdg-open, the path as its one argument); false
  // when no opener could be started.
  virtual bool OpenFolder(const std::string& path) = 0;
};

} // namespace corbelle::platform
