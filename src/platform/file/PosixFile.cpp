#include "platform/file/PosixFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelle::platform {

static_assert(sizeof(off_t) == 8, "files beyond 2 GiB need 64-bit offsets");

PosixFile::~PosixFile() { Close(); }

std::int64_t PosixFile::Write(const void* data, std::int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::int64_t done = 0;
  // write() may take part of a buffer (signals, pipes, quota); only an error ends the loop early.
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done > 0 || count == 0 ? done : -1;
}

std::int64_t PosixFile::Seek(std::int64_t distance, Origin origin) {
  if (fd_ < 0) return -1;
  int whence = SEEK_SET;
  if (origin == Origin::Current) whence = SEEK_CUR;
  if (origin == Origin::End) whence = SEEK_END;
  return ::lseek(fd_, distance, whence);
}

std::int64_t PosixFile::Position() { return Seek(0, Origin::Current); }

std::int64_t PosixFile::Size() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool PosixFile::Close() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  // After EINTR the descriptor is already released on Linux; retrying could close another one.
  return ::close(fd) == 0 || errno == EINTR;
}

} // namespace corbelle::platform
