#pragma once

#include "platform/file/File.h"

namespace corbelle::platform {

// A file descriptor opened by PosixFileSystem.
class PosixFile final : public File {
public:
  explicit PosixFile(int fd);
  ~PosixFile() override;

  std::int64_t Write(const void* data, std::int64_t count) override;
  std::int64_t Seek(std::int64_t distance, Origin origin) override;
  std::int64_t Position() override;
  std::int64_t Size() override;
  bool Truncate(std::int64_t size) override;
  bool Close() override;
  std::string Error() const override;
  bool Rewritable() const override { return regular_; }

private:
  // The call's result, with errno kept as the reason when it failed.
  template <typename T> T Kept(T result);

  int fd_;
  int error_ = 0;
  bool regular_ = false;
};

} // namespace corbelle::platform
