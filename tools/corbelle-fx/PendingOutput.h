#pragma once

#include "platform/system/file/FileSystem.h"

#include <memory>
#include <string>

namespace corbelle::fx {

// The tool's output, moved into place only when complete, so a failure never leaves a partial
// file and never spoils an existing one (the input may even be the output): a regular file is
// written under a hidden temporary name beside it and renamed over it at the commit, while the
// final file is held as every Corbelle program holds the file it writes (see
// platform::FileReplacement). A device or a pipe is written in place; a symbolic link keeps
// pointing at the file, which is written where the link leads; a file with more than one name
// (hard links) is refused, since a new file in its place would part its names.
class PendingOutput {
public:
  PendingOutput(platform::FileSystem& files, std::string target)
      : files_(files), target_(std::move(target)) {}
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Holds the final file and begins the temporary one; on failure error says why.
  bool Create(std::string& error);
  // The file to write, once.
  std::unique_ptr<platform::File> TakeFile() { return replacement_->TakeFile(); }
  // The file written now, to read it back before the commit; nothing for a device or a pipe,
  // which cannot be read back.
  std::string Written() const;

  // Moves the finished file into place.
  bool Commit(std::string& error);

  // From now on an interruption (Ctrl-C, SIGTERM, a closed terminal) removes what the pending
  // output has made so far, as a failure does, before the tool ends. Process-wide; called once.
  static void CleanUpOnInterrupt();

private:
  platform::FileSystem& files_;
  std::string target_;
  std::unique_ptr<platform::FileReplacement> replacement_;
};

} // namespace corbelle::fx
