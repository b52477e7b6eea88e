#pragma once

#include "platform/system/file/File.h"
#include "platform/system/file/FileReplacement.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// Creates the files the recorder writes and answers what the dialogs ask about names.
//
// Every Corbelle program that writes a take holds its output file while it writes: an advisory
// lock on the whole file that they all take and that ends with the file's close (or the
// program's end). Other programs may still read and write the file. A file another Corbelle
// program holds is refused before anything in it changes, so the take being written stays whole.
class FileSystem {
public:
  virtual ~FileSystem() = default;

  // Opens the file for writing and holds it, leaving its contents as they are; a missing file is
  // created empty, and created says whether it was. Nothing when it cannot be opened or another
  // Corbelle program holds it, with the reason in the user's words in reason.
  virtual std::unique_ptr<File> OpenHeld(const std::string& name, bool& created,
                                         std::string& reason) = 0;

  // The output of a take or a tool under that name, the file a symbolic link leads to: written
  // under a temporary name and moved over the name's file at the commit, or in place where the
  // name is a device or a pipe (see FileReplacement). Nothing when it cannot be written, with the
  // reason in the user's words: a folder, a socket, a file another Corbelle program holds, or a
  // file of more than one name (hard links), which a new file in its place would part.
  virtual std::unique_ptr<FileReplacement> Replace(const std::string& name,
                                                   std::string& reason) = 0;

  // Removes a plain file of that name; a device, a pipe, a folder or a link is left as it is.
  // False when nothing was removed.
  virtual bool Remove(const std::string& name) = 0;

  // Whether anything of that name exists, a file, a folder or another kind of entry, links
  // followed.
  virtual bool Exists(const std::string& name) const = 0;
  // Whether the name is an existing folder, links followed.
  virtual bool IsFolder(const std::string& name) const = 0;
  // Whether the name is a device or a pipe, links followed: what takes a stream in place.
  virtual bool IsDeviceOrPipe(const std::string& name) const = 0;
  // Why no new file can be created in the folder ("Read-only file system"), or "" when one can:
  // the folder exists and this process may write there.
  virtual std::string WhyNotCreateIn(const std::string& folder) const = 0;
  bool CanCreateIn(const std::string& folder) const { return WhyNotCreateIn(folder).empty(); }

  // The reason given when another Corbelle program holds the file.
  static constexpr const char* kHeldByAnother =
      "another Corbelle program is recording into this file";
};

} // namespace corbelle::platform
