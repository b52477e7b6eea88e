#include "corbelle-fx/PendingOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corbelle::fx {

PendingOutput::~PendingOutput() {
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

bool PendingOutput::Create(std::string& error) {
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  const auto slash = target_.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = dir + "." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The file gets the permissions a newly written recording gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0644 & ~mask);
  ::close(fd);
  temporary_ = name.data();
  return true;
}

bool PendingOutput::Commit(std::string& error) {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}

} // namespace corbelle::fx
