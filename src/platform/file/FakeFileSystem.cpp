/*
 * Keeps files, folders and holds as entries in one shared State, which each FakeFile also points
 * to, so open files stay usable even if the file system object goes first. OpenHeld adds the hold
 * and the FakeFile takes it away on release.
 */
#include "platform/file/FakeFileSystem.h"

#include "platform/file/FakeFile.h"

namespace corbelle::platform {

namespace {

// "/takes/a.wav" gives "/takes"; a name without a slash gives ".", the current folder.
std::string FolderOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : name.substr(0, slash);
}

} // namespace

std::unique_ptr<File> FakeFileSystem::OpenHeld(const std::string& name, bool& created,
                                               std::string& reason) {
  state_->log.push_back("create " + name);
  created = false;
  // Asked before the other checks, so an open that they would refuse still reaches the failure
  // plan.
  if (state_->failures.Called(Call::Create)) {
    reason = "Permission denied";
    return nullptr;
  }
  if (IsFolder(name)) {
    reason = "Is a directory";
    return nullptr;
  }
  if (state_->readOnlyFolders.count(FolderOf(name)) != 0) {
    reason = "Read-only file system";
    return nullptr;
  }
  // Each refusal comes before the entry is touched, so a held file keeps its contents and created
  // stays false.
  if (IsHeld(name)) {
    reason = kHeldByAnother;
    return nullptr;
  }
  // Must be read before the next line, where operator[] adds an empty entry for a missing name and
  // leaves an existing file's bytes alone.
  created = state_->files.count(name) == 0;
  state_->files[name];
  state_->held.insert(name);
  return std::make_unique<FakeFile>(state_, name);
}

bool FakeFileSystem::Remove(const std::string& name) {
  state_->log.push_back("remove " + name);
  // Folders are kept in a separate set, so this erases file entries only.
  return state_->files.erase(name) != 0;
}

bool FakeFileSystem::Exists(const std::string& name) const {
  return state_->files.count(name) != 0 || IsFolder(name);
}

// A folder is named with or without its closing slash.
bool FakeFileSystem::IsFolder(const std::string& name) const {
  // "/takes/" is looked up as "/takes", while "/" alone keeps its slash.
  const bool slash = !name.empty() && name.back() == '/' && name.size() > 1;
  return state_->folders.count(slash ? name.substr(0, name.size() - 1) : name) != 0;
}

std::string FakeFileSystem::WhyNotCreateIn(const std::string& folder) const {
  if (!IsFolder(folder)) return "No such file or directory";
  if (state_->readOnlyFolders.count(folder) != 0) return "Read-only file system";
  return {};
}

} // namespace corbelle::platform
