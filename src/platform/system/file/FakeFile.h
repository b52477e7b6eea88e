#pragma once

#include "platform/system/file/FakeFileSystem.h"

namespace corbelle::platform {

// One open file of FakeFileSystem; its bytes stay with the file system after it is closed.
class FakeFile final : public File {
public:
  FakeFile(std::shared_ptr<FakeFileSystem::State> state, std::string name);
  // A file whose name may change while it is open, as a replacement's does at its commit.
  FakeFile(std::shared_ptr<FakeFileSystem::State> state, std::shared_ptr<std::string> name);
  ~FakeFile() override;

  std::int64_t Write(const void* data, std::int64_t count) override;
  std::int64_t Seek(std::int64_t distance, Origin origin) override;
  std::int64_t Position() override;
  std::int64_t Size() override;
  bool Truncate(std::int64_t size) override;
  bool Close() override;
  std::string Error() const override { return error_; }
  // A file of FakeFileSystem::AddDevice takes a stream.
  bool Rewritable() const override { return state_->devices.count(*name_) == 0; }

private:
  std::vector<std::uint8_t>& Bytes() { return state_->files[*name_]; }
  std::int64_t Accepted(std::int64_t count);
  void Release();

  std::shared_ptr<FakeFileSystem::State> state_;
  std::shared_ptr<std::string> name_;
  std::int64_t position_ = 0;
  bool open_ = true;
  std::string error_;
};

} // namespace corbelle::platform
