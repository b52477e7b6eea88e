#pragma once

#include "platform/file/FileSystem.h"

#include <memory>
#include <string>

namespace corbelle::fx {

// The output is written under a hidden temporary name beside the final one and renamed over it
// only when complete, so a failure never leaves a partial file and never spoils an existing one
// (the input may even be the output). Meanwhile the final file is held as every Corbelle program
// holds the file it writes, so a recorder writing into it is not replaced, nor is this output
// replaced by one. A symbolic link keeps pointing at the file, which is written where the link
// leads; a file with more than one name (hard links) is refused, since a new file in its place
// would part its names.
class PendingOutput {
public:
  PendingOutput(platform::FileSystem& files, std::string target)
      : files_(files), target_(std::move(target)) {}
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Holds the final file and reserves the temporary one; on failure error says why.
  bool Create(std::string& error);
  const std::string& TemporaryName() const { return temporary_; }

  // Moves the finished file into place.
  bool Commit(std::string& error);

  // From now on an interruption (Ctrl-C, SIGTERM, a closed terminal) removes what the pending
  // output has made so far, as a failure does, before the tool ends. Process-wide; called once.
  static void CleanUpOnInterrupt();

private:
  bool Resolve(std::string& error);
  bool Reserve(std::string& error);

  platform::FileSystem& files_;
  std::string target_;
  std::string resolved_; // the file the name leads to, links followed
  std::string temporary_;
  std::unique_ptr<platform::File> hold_;
  bool created_ = false; // the final file did not exist before
  bool committed_ = false;
};

} // namespace corbelle::fx
