#include "corbelle-fx/PendingOutput.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corbelle::fx {

namespace {

// What an interruption removes. A signal handler may only call functions like unlink, so the
// names wait in fixed buffers, each counted only once it is complete.
struct Leftover {
  char name[PATH_MAX] = {};
  volatile std::sig_atomic_t set = 0;

  void Arm(const std::string& path) {
    set = 0;
    if (path.size() >= sizeof name) return;
    std::memcpy(name, path.c_str(), path.size() + 1);
    set = 1;
  }
  void Disarm() { set = 0; }
  void Remove() const {
    if (set != 0) ::unlink(name);
  }
};
Leftover gTemporary, gCreated;

extern "C" void RemoveLeftovers(int signal) {
  gTemporary.Remove();
  gCreated.Remove();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

} // namespace

void PendingOutput::CleanUpOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    std::signal(signal, RemoveLeftovers);
}

PendingOutput::~PendingOutput() {
  gTemporary.Disarm();
  gCreated.Disarm();
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
  // A final file made only to be held goes again while it is still held.
  if (hold_ && created_ && !committed_) files_.Remove(resolved_);
}

bool PendingOutput::Create(std::string& error) {
  if (!Resolve(error)) return false;
  hold_ = files_.OpenHeld(resolved_, created_, error);
  if (hold_ && created_) gCreated.Arm(resolved_);
  return hold_ != nullptr && Reserve(error);
}

bool PendingOutput::Resolve(std::string& error) {
  struct stat st {};
  resolved_ = target_;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char path[PATH_MAX];
    if (::realpath(target_.c_str(), path) == nullptr) {
      error = std::string("a symbolic link whose file cannot be reached: ") + std::strerror(errno);
      return false;
    }
    resolved_ = path;
  }
  if (::stat(resolved_.c_str(), &st) != 0) return true; // a new file
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    error = "the file has " + std::to_string(st.st_nlink) +
            " names (hard links), which a new file in its place would part; write to another "
            "name";
    return false;
  }
  return true;
}

bool PendingOutput::Reserve(std::string& error) {
  const auto slash = resolved_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : resolved_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? resolved_ : resolved_.substr(slash + 1);
  std::string pattern = dir + "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  gTemporary.Arm(name.data());
  // The file gets the permissions a newly written recording gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0644 & ~mask);
  ::close(fd);
  temporary_ = name.data();
  return true;
}

bool PendingOutput::Commit(std::string& error) {
  // From here the name is the finished file's, which an interruption must leave.
  gCreated.Disarm();
  if (std::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  gTemporary.Disarm();
  committed_ = true;
  // Held until the new file is in place; a recorder opening the name from now on gets it.
  hold_.reset();
  return true;
}

} // namespace corbelle::fx
