#pragma once

#include "platform/system/file/FileReplacement.h"

namespace corbelle::platform {

// A file written where it is, with nothing to move: a device, a pipe, standard output, or a file
// a tool has made for itself. Committed from the start.
class InPlaceReplacement final : public FileReplacement {
public:
  InPlaceReplacement(std::unique_ptr<File> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}

  std::unique_ptr<File> TakeFile() override { return std::move(file_); }
  bool Commit(std::string&) override { return true; }
  bool Committed() const override { return true; }
  const std::string& WrittenName() const override { return name_; }
  std::string TemporaryName() const override { return {}; }
  std::string MadeToHold() const override { return {}; }

private:
  std::unique_ptr<File> file_;
  std::string name_;
};

} // namespace corbelle::platform
