#pragma once

#include "platform/system/file/FakeFileSystem.h"
#include "platform/system/file/FileReplacement.h"

namespace corbelle::platform {

// A replacement in FakeFileSystem: the new bytes under FakeFileSystem::TemporaryFor(name) until
// the commit moves them over the name's, the open file following them.
class FakeReplacement final : public FileReplacement {
public:
  FakeReplacement(std::shared_ptr<FakeFileSystem::State> state, std::string name, bool made);
  ~FakeReplacement() override;

  std::unique_ptr<File> TakeFile() override { return std::move(file_); }
  bool Commit(std::string& reason) override;
  bool Committed() const override { return committed_; }
  const std::string& WrittenName() const override { return *written_; }
  std::string TemporaryName() const override { return committed_ ? "" : *written_; }
  std::string MadeToHold() const override { return committed_ || !made_ ? "" : name_; }

private:
  std::shared_ptr<FakeFileSystem::State> state_;
  std::string name_;
  bool made_;
  std::shared_ptr<std::string> written_;
  std::unique_ptr<File> file_;
  bool committed_ = false;
};

} // namespace corbelle::platform
