#include "platform/system/file/PosixReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace corbelle::platform {

PosixReplacement::PosixReplacement(std::unique_ptr<File> hold, bool made, std::string name,
                                   std::unique_ptr<File> temporary, std::string temporaryName)
    : hold_(std::move(hold)), made_(made), name_(std::move(name)), temporary_(std::move(temporary)),
      temporaryName_(std::move(temporaryName)) {}

PosixReplacement::~PosixReplacement() {
  if (committed_) return;
  ::unlink(temporaryName_.c_str());
  // While still held, so no other recorder has opened it meanwhile.
  if (made_) ::unlink(name_.c_str());
}

bool PosixReplacement::Commit(std::string& reason) {
  if (committed_) return true;
  if (std::rename(temporaryName_.c_str(), name_.c_str()) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  committed_ = true;
  // The old file is gone from the name; the new one holds it.
  hold_.reset();
  return true;
}

} // namespace corbelle::platform
