#include "platform/file/PosixFileSystem.h"

#include "platform/file/PosixFile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corbelle::platform {

std::unique_ptr<File> PosixFileSystem::CreateAlways(const std::string& name) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::Exists(const std::string& name) const {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0;
}

bool PosixFileSystem::IsFolder(const std::string& name) const {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
bool PosixFileSystem::CanCreateIn(const std::string& folder) const {
  return IsFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void PosixFileSystem::FailWritesPastSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace corbelle::platform
