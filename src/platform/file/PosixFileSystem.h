#pragma once

#include "platform/file/FileSystem.h"

namespace corbelle::platform {

// Files of the local file system, 64-bit offsets, mode 0644 for new files.
class PosixFileSystem final : public FileSystem {
public:
  std::unique_ptr<File> CreateAlways(const std::string& name) override;
};

} // namespace corbelle::platform
