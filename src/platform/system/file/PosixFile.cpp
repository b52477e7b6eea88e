#include "platform/system/file/PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelle::platform {

static_assert(sizeof(off_t) == 8, "files beyond 2 GiB need 64-bit offsets");

PosixFile::PosixFile(int fd, std::function<bool()> giveUp, bool stream)
    : fd_(fd), giveUp_(std::move(giveUp)) {
  struct stat st {};
  // A file opened to append takes every write at its end, so nothing can be written over.
  const int flags = ::fcntl(fd_, F_GETFL);
  regular_ = !stream && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
             (flags & O_APPEND) == 0;
}

PosixFile::~PosixFile() { Close(); }

template <typename T> T PosixFile::Kept(T result) {
  if (result < 0) error_ = errno;
  return result;
}

std::int64_t PosixFile::Write(const void* data, std::int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::int64_t done = 0;
  // write() may take part of a buffer (signals, pipes, quota); only an error ends the loop early.
  while (done < count) {
    if (!regular_ && !WaitUntilWritable()) {
      error_ = ECANCELED;
      break;
    }
    const std::int64_t piece =
        regular_ ? count - done : std::min<std::int64_t>(count - done, PIPE_BUF);
    const ssize_t n = ::write(fd_, bytes + done, static_cast<std::size_t>(piece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing without an error would loop for ever; the disk is full.
      error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += n;
  }
  return done > 0 || count == 0 ? done : -1;
}

// A stream that polls writable takes a piece of PIPE_BUF bytes without blocking.
bool PosixFile::WaitUntilWritable() {
  constexpr int kTickMs = 100;
  constexpr int kTicksAfterTheStop = 10;
  int idle = 0;
  for (;;) {
    pollfd writable{fd_, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, kTickMs);
    // Ready, or an error or hang-up that the write itself then reports.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (giveUp_ && giveUp_() && ++idle >= kTicksAfterTheStop) return false;
  }
}

std::int64_t PosixFile::Seek(std::int64_t distance, Origin origin) {
  if (fd_ < 0) return -1;
  int whence = SEEK_SET;
  if (origin == Origin::Current) whence = SEEK_CUR;
  if (origin == Origin::End) whence = SEEK_END;
  return Kept(::lseek(fd_, distance, whence));
}

std::int64_t PosixFile::Position() { return Seek(0, Origin::Current); }

std::int64_t PosixFile::Size() {
  struct stat st {};
  if (fd_ < 0 || Kept(::fstat(fd_, &st)) != 0) return -1;
  return st.st_size;
}

bool PosixFile::Truncate(std::int64_t size) {
  int result = -1;
  do {
    result = ::ftruncate(fd_, size);
  } while (result < 0 && errno == EINTR);
  // A device or a pipe has no length to cut, as opening it with O_TRUNC leaves it as it is.
  struct stat st {};
  if (result < 0 && errno == EINVAL && ::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) return true;
  return Kept(result) == 0;
}

bool PosixFile::Close() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  fd_ = -1;
  // After EINTR the descriptor is already released on Linux; retrying could close another one.
  return Kept(::close(fd)) == 0 || errno == EINTR;
}

std::string PosixFile::Error() const { return error_ == 0 ? std::string() : std::strerror(error_); }

} // namespace corbelle::platform
