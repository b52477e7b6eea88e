#pragma once

#include "platform/file/File.h"

namespace corbelle::platform {

// A file descriptor opened by PosixFileSystem.
class PosixFile final : public File {
public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override;

  std::int64_t Write(const void* data, std::int64_t count) override;
  std::int64_t Seek(std::int64_t distance, Origin origin) override;
  std::int64_t Position() override;
  std::int64_t Size() override;
  bool Close() override;

private:
  int fd_;
};

} // namespace corbelle::platform
