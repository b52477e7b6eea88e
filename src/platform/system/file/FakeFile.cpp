/*
 * A handle on bytes that live in the state shared with FakeFileSystem. The handle has its own
 * position and error text, but looks its bytes up by name at each use, so a commit can rename the
 * file underneath it. File operations are logged before they are checked, so refused calls show in
 * the log too.
 */
#include "platform/system/file/FakeFile.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

FakeFile::FakeFile(std::shared_ptr<FakeFileSystem::State> state, std::string name)
    : FakeFile(std::move(state), std::make_shared<std::string>(std::move(name))) {}

FakeFile::FakeFile(std::shared_ptr<FakeFileSystem::State> state, std::shared_ptr<std::string> name)
    : state_(std::move(state)), name_(std::move(name)) {
  // Matched by the decrement in Release. The other constructor delegates here, so a file is
  // counted once.
  ++state_->openFiles;
}

FakeFile::~FakeFile() { Release(); }

void FakeFile::Release() {
  // Close and the destructor both end here. Without this check a closed file's destructor would
  // lower the count twice and drop a hold someone else has since taken on the name.
  if (!open_) return;
  open_ = false;
  --state_->openFiles;
  state_->held.erase(*name_);
}

// Bytes written over the file's own bytes take no new room, as on a disk.
std::int64_t FakeFile::Accepted(std::int64_t count) {
  if (state_->byteBudget < 0) return count;
  // With 10 bytes in the file, position 8 and count 5, inside is 2. A budget of 1 then lets 3
  // bytes through and drops to 0.
  const std::int64_t inside =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(Bytes().size()) - position_, 0, count);
  const std::int64_t taken = inside + std::min(count - inside, state_->byteBudget);
  state_->byteBudget -= taken - inside;
  return taken;
}

std::int64_t FakeFile::Write(const void* data, std::int64_t count) {
  state_->log.push_back("write " + std::to_string(count));
  // Called stands first so that a write to a closed file still counts towards a planned failure.
  if (state_->failures.Called(FakeFileSystem::Call::Write) || !open_ || count < 0) {
    error_ = "Input/output error";
    return -1;
  }
  const std::int64_t taken = Accepted(count);
  if (taken < count) error_ = "No space left on device";
  // A partly taken write returns its short count with the error text already set; only one that
  // takes nothing gives -1.
  if (taken == 0 && count > 0) return -1;
  auto& bytes = Bytes();
  const auto end = static_cast<std::size_t>(position_ + taken);
  // Grows the file but never shortens it; a gap left by a seek past the end is filled with zeros.
  if (bytes.size() < end) bytes.resize(end);
  if (taken > 0) std::memcpy(bytes.data() + position_, data, static_cast<std::size_t>(taken));
  position_ += taken;
  return taken;
}

std::int64_t FakeFile::Seek(std::int64_t distance, Origin origin) {
  // In the order of File::Origin, whose value is the index.
  static const char* const kNames[] = {"begin", "current", "end"};
  state_->log.push_back("seek " + std::to_string(distance) + " " +
                        kNames[static_cast<int>(origin)]);
  if (!open_) return -1;
  std::int64_t base = 0;
  if (origin == Origin::Current) base = position_;
  if (origin == Origin::End) base = static_cast<std::int64_t>(Bytes().size());
  // A position past the end is allowed; one before the start is refused and leaves the position
  // alone.
  if (base + distance < 0) return -1;
  position_ = base + distance;
  return position_;
}

std::int64_t FakeFile::Position() {
  state_->log.push_back("position");
  return open_ ? position_ : -1;
}

std::int64_t FakeFile::Size() {
  state_->log.push_back("size");
  return open_ ? static_cast<std::int64_t>(Bytes().size()) : -1;
}

bool FakeFile::Truncate(std::int64_t size) {
  state_->log.push_back("truncate " + std::to_string(size));
  if (!open_ || size < 0) return false;
  Bytes().resize(static_cast<std::size_t>(size));
  return true;
}

bool FakeFile::Close() {
  state_->log.push_back("close");
  if (!open_) return false;
  Release();
  return true;
}

} // namespace corbelle::platform
