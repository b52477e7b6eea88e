#include "platform/file/FakeFileSystem.h"

#include "platform/file/FakeFile.h"

namespace corbelle::platform {

std::unique_ptr<File> FakeFileSystem::CreateAlways(const std::string& name) {
  state_->log.push_back("create " + name);
  if (state_->failures.Called(Call::Create)) return nullptr;
  state_->files[name].clear();
  return std::make_unique<FakeFile>(state_, name);
}

bool FakeFileSystem::Exists(const std::string& name) const {
  return state_->files.count(name) != 0 || IsFolder(name);
}

// A folder is named with or without its closing slash.
bool FakeFileSystem::IsFolder(const std::string& name) const {
  const bool slash = !name.empty() && name.back() == '/' && name.size() > 1;
  return state_->folders.count(slash ? name.substr(0, name.size() - 1) : name) != 0;
}

bool FakeFileSystem::CanCreateIn(const std::string& folder) const {
  return IsFolder(folder) && state_->readOnlyFolders.count(folder) == 0;
}

} // namespace corbelle::platform
