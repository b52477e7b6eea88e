#pragma once

#include "platform/system/file/File.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// The file a take or a tool writes in place of the one its name has now. A regular file (or a
// name with no file yet) is written under a hidden temporary name beside the file, in the same
// folder, and the name stays as it was, byte for byte, until Commit moves the new file over it;
// meanwhile both are held as every Corbelle program holds the file it writes (see FileSystem), so
// a second recorder is refused before and after the move. A device or a pipe is written in
// place, committed from the start. Destroyed uncommitted, it leaves the name as it found it: the
// temporary file and a file made only to hold the name are removed.
class FileReplacement {
public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  virtual ~FileReplacement() = default;

  // The file to write, handed out once; nothing after that.
  virtual std::unique_ptr<File> TakeFile() = 0;
  // Moves the file written over the name's; true at once for a file written in place. A failure
  // leaves both as they were, with the system's reason in reason.
  virtual bool Commit(std::string& reason) = 0;
  virtual bool Committed() const = 0;
  // The name the bytes are written under now: the temporary one until the commit.
  virtual const std::string& WrittenName() const = 0;
  // What an interrupted program must remove to leave the name as it was: the temporary file,
  // and the file made only to hold the name; "" for none.
  virtual std::string TemporaryName() const = 0;
  virtual std::string MadeToHold() const = 0;
};

} // namespace corbelle::platform
