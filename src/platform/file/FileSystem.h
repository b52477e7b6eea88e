#pragma once

#include "platform/file/File.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// Creates the files the recorder writes and answers what the dialogs ask about names.
class FileSystem {
public:
  virtual ~FileSystem() = default;

  // Opens the file for writing, emptying one that exists and creating one that does not; other
  // programs may go on reading and writing it meanwhile. Nothing when it cannot be opened.
  virtual std::unique_ptr<File> CreateAlways(const std::string& name) = 0;

  // Whether anything of that name exists, a file, a folder or another kind of entry, links
  // followed.
  virtual bool Exists(const std::string& name) const = 0;
  // Whether the name is an existing folder, links followed.
  virtual bool IsFolder(const std::string& name) const = 0;
  // Whether a new file can be created in the folder: it exists and this process may write there.
  virtual bool CanCreateIn(const std::string& folder) const = 0;
};

} // namespace corbelle::platform
