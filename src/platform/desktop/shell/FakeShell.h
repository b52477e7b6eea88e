/*
 * Opens nothing, but records each address and folder in the order asked. Addresses always succeed,
 * while the result for folders can be switched to failure.
 */
#pragma once

#include "platform/desktop/shell/Shell.h"

#include <vector>

namespace corbelle::platform {

class FakeShell final : public Shell {
public:
  bool Open(const std::string& address) override {
    opened_.push_back(address);
    return true;
  }
  bool OpenFolder(const std::string& path) override {
    // Recorded before the result is given, so a folder that fails to open is listed too.
    folders_.push_back(path);
    return opensFolders_;
  }
  const std::vector<std::string>& Opened() const { return opened_; }
  const std::vector<std::string>& OpenedFolders() const { return folders_; }
  // As on a desktop without xdg-open.
  void FailFolders() { opensFolders_ = false; }

private:
  std::vector<std::string> opened_;
  std::vector<std::string> folders_;
  bool opensFolders_ = true;
};

} // namespace corbelle::platform
