#pragma once

#include "platform/file/FileSystem.h"

namespace corbelle::platform {

// Files of the local file system, 64-bit offsets, mode 0644 for new files.
class PosixFileSystem final : public FileSystem {
public:
  std::unique_ptr<File> CreateAlways(const std::string& name) override;
  bool Exists(const std::string& name) const override;
  bool IsFolder(const std::string& name) const override;
};

} // namespace corbelle::platform
