/*
 * Passes a writer's bytes to a File and counts those appended. Append and Rewrite share one
 * failure state: after the first refusal both return false without touching the file, until Open
 * resets it. Close leaves the count and the reason readable.
 */
#include "platform/codecs/soundfile/StreamFile.h"

namespace corbelle::platform {

void StreamFile::Open(std::unique_ptr<File> file) {
  file_ = std::move(file);
  bytes_ = 0;
  failed_ = false;
  error_.clear();
}

// Whether the file refused the write, its reason kept when it did.
bool StreamFile::Refused(bool refused) {
  if (refused && error_.empty()) error_ = file_->Error();
  failed_ = failed_ || refused;
  return refused;
}

bool StreamFile::Append(const void* data, std::int64_t count) {
  if (failed_ || !file_) return false;
  if (count == 0) return true;
  const std::int64_t written = file_->Write(data, count);
  // A short write still counts: 60 bytes taken of 100 add 60, then the stream fails.
  if (written > 0) bytes_ += static_cast<std::uint64_t>(written);
  return !Refused(written != count);
}

bool StreamFile::Rewrite(std::uint64_t at, const void* data, std::int64_t count) {
  if (failed_ || !file_) return false;
  // The range is checked before anything moves, so a rewrite never extends the file and bytes_
  // stays right. The last seek puts the next Append back at the end.
  return !Refused(at + static_cast<std::uint64_t>(count) > bytes_ ||
                  file_->Seek(static_cast<std::int64_t>(at), File::Origin::Begin) < 0 ||
                  file_->Write(data, count) != count || file_->Seek(0, File::Origin::End) < 0);
}

bool StreamFile::Close() {
  if (!file_) return true;
  const bool closed = file_->Close();
  file_.reset();
  return closed;
}

} // namespace corbelle::platform
