/*
 * Collects the new bytes under a temporary name and moves them over the real one at Commit, or
 * removes its traces when destroyed uncommitted. The string behind written_ is shared with the
 * FakeFile, so changing it once points the open file's later writes at the final name.
 */
#include "platform/system/file/FakeReplacement.h"

#include "platform/system/file/FakeFile.h"

namespace corbelle::platform {

FakeReplacement::FakeReplacement(std::shared_ptr<FakeFileSystem::State> state, std::string name,
                                 bool made)
    : state_(std::move(state)), name_(std::move(name)), made_(made),
      written_(std::make_shared<std::string>(FakeFileSystem::TemporaryFor(name_))) {
  // Makes the temporary entry, or empties one left under that name.
  state_->files[*written_].clear();
  state_->held.insert(*written_);
  file_ = std::make_unique<FakeFile>(state_, written_);
}

FakeReplacement::~FakeReplacement() {
  if (committed_) return;
  state_->log.push_back("remove " + *written_);
  state_->files.erase(*written_);
  // A file that was there before keeps its bytes; one made only to hold the name goes too.
  if (made_) state_->files.erase(name_);
  state_->held.erase(name_);
}

bool FakeReplacement::Commit(std::string& reason) {
  if (committed_) return true;
  state_->log.push_back("rename " + *written_ + " " + name_);
  // Nothing has moved yet, so both entries stay intact and Commit can be called again.
  if (state_->failures.Called(FakeFileSystem::Call::Rename)) {
    reason = "Permission denied";
    return false;
  }
  state_->files[name_] = std::move(state_->files[*written_]);
  state_->files.erase(*written_);
  // The new file holds the name from now on, as the old one did.
  state_->held.erase(*written_);
  *written_ = name_;
  committed_ = true;
  return true;
}

} // namespace corbelle::platform
