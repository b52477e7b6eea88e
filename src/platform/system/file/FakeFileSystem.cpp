/*
 * Opens, replaces and removes files that are map entries in a State shared with the files and
 * replacements handed out. OpenHeld goes through Hold, which applies the refusals and marks the
 * name held. Replace does too, except for hard-linked names, which it turns away, and devices,
 * which it writes in place. The objects handed out work on the same State, so their writes and log
 * lines are visible here at once.
 */
#include "platform/system/file/FakeFileSystem.h"

#include "platform/system/file/FakeFile.h"
#include "platform/system/file/FakeReplacement.h"
#include "platform/system/file/InPlaceReplacement.h"

namespace corbelle::platform {

namespace {

// "takes/a.wav" gives "takes"; a name without a slash lies in ".".
std::string FolderOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : name.substr(0, slash);
}

} // namespace

std::unique_ptr<File> FakeFileSystem::OpenHeld(const std::string& name, bool& created,
                                               std::string& reason) {
  if (!Hold(name, created, reason)) return nullptr;
  return std::make_unique<FakeFile>(state_, name);
}

std::unique_ptr<FileReplacement> FakeFileSystem::Replace(const std::string& name,
                                                         std::string& reason) {
  // This case and the device below end before Hold, so they add their own log line, use up no
  // planned Create failure and do not mark the name held.
  if (state_->hardLinked.count(name) != 0) {
    state_->log.push_back("create " + name);
    reason = "the file has 2 names (hard links), which a new file in its place would part; "
             "write to another name";
    return nullptr;
  }
  if (IsDeviceOrPipe(name)) {
    state_->log.push_back("open " + name);
    return std::make_unique<InPlaceReplacement>(std::make_unique<FakeFile>(state_, name), name);
  }
  bool made = false;
  if (!Hold(name, made, reason)) return nullptr;
  // made tells the replacement whether Hold put the entry there, so that it can be erased again if
  // no commit follows.
  return std::make_unique<FakeReplacement>(state_, name, made);
}

// The name's file held, made when there was none; false with the reason when it cannot be.
bool FakeFileSystem::Hold(const std::string& name, bool& created, std::string& reason) {
  state_->log.push_back("create " + name);
  created = false;
  // Asked before the other refusals, so a Create that fails for another reason is still counted.
  if (state_->failures.Called(Call::Create)) {
    reason = "Permission denied";
    return false;
  }
  if (IsFolder(name)) {
    reason = "Is a directory";
    return false;
  }
  if (state_->readOnlyFolders.count(FolderOf(name)) != 0) {
    reason = "Read-only file system";
    return false;
  }
  if (IsHeld(name)) {
    reason = kHeldByAnother;
    return false;
  }
  // Must be read before the next line, where operator[] adds an empty entry for a missing name. A
  // file that exists keeps its bytes.
  created = state_->files.count(name) == 0;
  state_->files[name];
  state_->held.insert(name);
  return true;
}

// "takes/a.wav" becomes "takes/.a.wav.tmp": the same folder, with the leading dot that hides it.
std::string FakeFileSystem::TemporaryFor(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return "." + name + ".tmp";
  return name.substr(0, slash + 1) + "." + name.substr(slash + 1) + ".tmp";
}

// Only file entries are erased; a name with none, such as a plain folder's, gives false.
bool FakeFileSystem::Remove(const std::string& name) {
  state_->log.push_back("remove " + name);
  return state_->files.erase(name) != 0;
}

bool FakeFileSystem::Exists(const std::string& name) const {
  return state_->files.count(name) != 0 || IsFolder(name);
}

// A folder is named with or without its closing slash.
bool FakeFileSystem::IsFolder(const std::string& name) const {
  // A lone "/" keeps its slash, as cutting it would leave an empty name.
  const bool slash = !name.empty() && name.back() == '/' && name.size() > 1;
  return state_->folders.count(slash ? name.substr(0, name.size() - 1) : name) != 0;
}

// An empty answer means that neither refusal applies.
std::string FakeFileSystem::WhyNotCreateIn(const std::string& folder) const {
  if (!IsFolder(folder)) return "No such file or directory";
  if (state_->readOnlyFolders.count(folder) != 0) return "Read-only file system";
  return {};
}

} // namespace corbelle::platform
