#include "platform/file/PosixFileSystem.h"

#include "platform/file/PosixFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelle::platform {

namespace {

int OpenRetrying(const std::string& name, int flags) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The file as it is, or a new one; never emptied here, since another program may hold it.
int OpenOrCreate(const std::string& name, bool& created) {
  for (;;) {
    int fd = OpenRetrying(name, O_CREAT | O_EXCL);
    if (fd >= 0 || errno != EEXIST) {
      created = fd >= 0;
      return fd;
    }
    fd = OpenRetrying(name, 0);
    // Removed between the two opens: try again.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
}

} // namespace

std::unique_ptr<File> PosixFileSystem::OpenHeld(const std::string& name, bool& created,
                                                std::string& reason) {
  created = false;
  const int fd = OpenOrCreate(name, created);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int result = -1;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (result < 0 && errno == EINTR);
  // Any other failure is a file system without locks, which is written unguarded.
  if (result < 0 && (errno == EAGAIN || errno == EACCES)) {
    ::close(fd);
    reason = kHeldByAnother;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::Remove(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(name.c_str()) == 0;
}

bool PosixFileSystem::Exists(const std::string& name) const {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

bool PosixFileSystem::IsFolder(const std::string& name) const {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PosixFileSystem::WhyNotCreateIn(const std::string& folder) const {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  // access() also answers EROFS for a folder on a file system mounted read-only.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

void PosixFileSystem::FailWritesPastSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace corbelle::platform
