#pragma once

#include "platform/file/File.h"

#include <memory>
#include <string>

namespace corbelle::platform {

// Creates the files the recorder writes.
class FileSystem {
public:
  virtual ~FileSystem() = default;

  // Opens the file for writing, emptying one that exists and creating one that does not; other
  // programs may go on reading and writing it meanwhile. Nothing when it cannot be opened.
  virtual std::unique_ptr<File> CreateAlways(const std::string& name) = 0;
};

} // namespace corbelle::platform
