#include "platform/system/file/PosixFileSystem.h"

#include "platform/system/file/InPlaceReplacement.h"
#include "platform/system/file/PosixFile.h"
#include "platform/system/file/PosixReplacement.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corbelle::platform {

namespace {

std::function<bool()>& StopRequested() {
  static std::function<bool()> requested;
  return requested;
}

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

// Holds a regular file against every other Corbelle program; false when another holds it. A
// device or a pipe is no one's: two programs may write into /dev/null at once.
bool Hold(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) return true;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int result = -1;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (result < 0 && errno == EINTR);
  // Any other failure is a file system without locks, which is written unguarded.
  return !(result < 0 && (errno == EAGAIN || errno == EACCES));
}

// The file a symbolic link leads to, or the name itself; "" with the reason when the link leads
// nowhere.
std::string Resolved(const std::string& name, std::string& reason) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char path[PATH_MAX];
  if (::realpath(name.c_str(), path) != nullptr) return path;
  reason = std::string("a symbolic link whose file cannot be reached: ") + std::strerror(errno);
  return {};
}

// Why a file of that kind cannot be written, or "" when it can.
std::string WhyNotWrite(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (S_ISSOCK(info.st_mode)) return "a socket, which takes no sound file";
  if (S_ISREG(info.st_mode) && info.st_nlink > 1)
    return "the file has " + std::to_string(info.st_nlink) +
           " names (hard links), which a new file in its place would part; write to another name";
  return {};
}

// Opens a pipe to write once a program has it open to read, which may be never: the wait ends
// when a stop is asked for. -1 with errno, or with reason set when the stop ended it.
int OpenPipe(const std::string& name, std::string& reason) {
  constexpr int kTickMs = 50;
  for (;;) {
    const int fd = OpenRetrying(name, O_NONBLOCK);
    if (fd >= 0) {
      // Its writes wait in PosixFile, which polls.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;
    if (StopRequested() && StopRequested()()) {
      reason = "no program opened the pipe to read before the stop";
      return -1;
    }
    ::poll(nullptr, 0, kTickMs);
  }
}

// A device, a pipe or standard output, written where it is.
std::unique_ptr<FileReplacement> InPlace(const std::string& name, const struct stat& info,
                                         std::string& reason) {
  const bool standardOutput = name == "-";
  const int fd = standardOutput           ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                 : S_ISFIFO(info.st_mode) ? OpenPipe(name, reason)
                                          : OpenRetrying(name, 0);
  if (fd < 0) {
    if (reason.empty()) reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<InPlaceReplacement>(
      std::make_unique<PosixFile>(fd, StopRequested(), standardOutput), name);
}

// A new file beside name, hidden, with the permissions the name's file has (or a new file gets);
// -1 with errno when none can be made.
int MakeTemporary(const std::string& name, const struct stat* old, std::string& temporary) {
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::vector<char> pattern;
  for (const char c : folder + "." + base + ".XXXXXX")
    pattern.push_back(c);
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  temporary = pattern.data();
  mode_t mode = 0;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  ::fchmod(fd, mode);
  return fd;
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
  if (!Hold(fd)) {
    ::close(fd);
    reason = kHeldByAnother;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<FileReplacement> PosixFileSystem::Replace(const std::string& name,
                                                          std::string& reason) {
  struct stat info {};
  if (name == "-") return InPlace(name, info, reason);
  const std::string target = Resolved(name, reason);
  if (target.empty()) return nullptr;
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (const std::string why = exists ? WhyNotWrite(info) : ""; !why.empty()) {
    reason = why;
    return nullptr;
  }
  if (exists && !S_ISREG(info.st_mode)) return InPlace(target, info, reason);
  bool made = false;
  auto hold = OpenHeld(target, made, reason);
  if (!hold) return nullptr;
  std::string temporaryName;
  const int fd = MakeTemporary(target, exists ? &info : nullptr, temporaryName);
  if (fd < 0 || !Hold(fd)) {
    reason = fd < 0 ? std::strerror(errno) : kHeldByAnother;
    if (fd >= 0) ::close(fd);
    if (made) Remove(target);
    return nullptr;
  }
  return std::make_unique<PosixReplacement>(std::move(hold), made, target,
                                            std::make_unique<PosixFile>(fd), temporaryName);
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

bool PosixFileSystem::IsDeviceOrPipe(const std::string& name) const {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 &&
         (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode));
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

void PosixFileSystem::FailWritesIntoClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

void PosixFileSystem::EndWaitsWhen(std::function<bool()> stopRequested) {
  StopRequested() = std::move(stopRequested);
}

} // namespace corbelle::platform
