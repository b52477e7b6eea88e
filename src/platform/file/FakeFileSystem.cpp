#include "platform/file/FakeFileSystem.h"

#include "platform/file/FakeFile.h"

namespace corbelle::platform {

std::unique_ptr<File> FakeFileSystem::CreateAlways(const std::string& name) {
  state_->log.push_back("create " + name);
  if (state_->failCreate) return nullptr;
  state_->files[name].clear();
  return std::make_unique<FakeFile>(state_, name);
}

} // namespace corbelle::platform
