#include "platform/file/PosixFileSystem.h"

#include "platform/file/PosixFile.h"

#include <cerrno>
#include <fcntl.h>

namespace corbelle::platform {

std::unique_ptr<File> PosixFileSystem::CreateAlways(const std::string& name) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

} // namespace corbelle::platform
