#pragma once

#include "platform/system/file/File.h"

#include <functional>

namespace corbelle::platform {

// A file descriptor opened by PosixFileSystem. A stream (a pipe, a device, a terminal) is
// written a pipe's atomic piece at a time once it takes more, so a reader that takes nothing
// holds the writer in a wait that giveUp can end: once it answers true and nothing has moved for
// a second, the write fails ("Operation canceled").
class PosixFile final : public File {
public:
  // A stream, however the descriptor looks, when stream is true (standard output, whose
  // position is the shell's).
  explicit PosixFile(int fd, std::function<bool()> giveUp = {}, bool stream = false);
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
  bool WaitUntilWritable();

  int fd_;
  std::function<bool()> giveUp_;
  int error_ = 0;
  bool regular_ = false;
};

} // namespace corbelle::platform
