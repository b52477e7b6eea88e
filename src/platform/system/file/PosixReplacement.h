#pragma once

#include "platform/system/file/FileReplacement.h"

namespace corbelle::platform {

// The temporary file beside a regular file (or a name with none), moved over it by rename(2),
// which puts the new file in the old one's place at once. The file of the name stays held until
// the move; the temporary file is held from its start, so the name is held after the move too.
class PosixReplacement final : public FileReplacement {
public:
  // hold is the name's file, made empty for the purpose when made is true; temporary the file
  // named temporaryName beside it.
  PosixReplacement(std::unique_ptr<File> hold, bool made, std::string name,
                   std::unique_ptr<File> temporary, std::string temporaryName);
  ~PosixReplacement() override;

  std::unique_ptr<File> TakeFile() override { return std::move(temporary_); }
  bool Commit(std::string& reason) override;
  bool Committed() const override { return committed_; }
  const std::string& WrittenName() const override { return committed_ ? name_ : temporaryName_; }
  std::string TemporaryName() const override { return committed_ ? "" : temporaryName_; }
  std::string MadeToHold() const override { return committed_ || !made_ ? "" : name_; }

private:
  std::unique_ptr<File> hold_;
  bool made_;
  std::string name_;
  std::unique_ptr<File> temporary_;
  std::string temporaryName_;
  bool committed_ = false;
};

} // namespace corbelle::platform
