#pragma once

#include "platform/file/FileSystem.h"

namespace corbelle::platform {

// Files of the local file system, 64-bit offsets, mode 0644 for new files.
class PosixFileSystem final : public FileSystem {
public:
  std::unique_ptr<File> CreateAlways(const std::string& name) override;
  bool Exists(const std::string& name) const override;
  bool IsFolder(const std::string& name) const override;
  bool CanCreateIn(const std::string& folder) const override;

  // Under a file size limit the kernel ends the process at the first write past it, before any
  // caller can keep what was written; ignoring that signal makes such a write fail instead.
  // Process-wide, so called once at start-up.
  static void FailWritesPastSizeLimit();
};

} // namespace corbelle::platform
