/*
 * Appends to a file it owns and counts the bytes that arrived. A failure sticks: after one short
 * or failed write, Append and Rewrite refuse until Open brings another file.
 */
#include "platform/soundfile/StreamFile.h"

namespace corbelle::platform {

void StreamFile::Open(std::unique_ptr<File> file) {
  file_ = std::move(file);
  bytes_ = 0;
  failed_ = false;
}

bool StreamFile::Append(const void* data, std::int64_t count) {
  if (failed_ || !file_) return false;
  if (count == 0) return true;
  const std::int64_t written = file_->Write(data, count);
  if (written > 0) bytes_ += static_cast<std::uint64_t>(written);
  failed_ = written != count;
  return !failed_;
}

bool StreamFile::Rewrite(std::uint64_t at, const void* data, std::int64_t count) {
  if (failed_ || !file_) return false;
  // Only bytes already appended may be written over: with bytes_ at 100, 4 bytes at 96 pass and 4
  // at 97 fail. The last seek goes back to the end, else the next Append would land inside the
  // file.
  failed_ = at + static_cast<std::uint64_t>(count) > bytes_ ||
            file_->Seek(static_cast<std::int64_t>(at), File::Origin::Begin) < 0 ||
            file_->Write(data, count) != count || file_->Seek(0, File::Origin::End) < 0;
  return !failed_;
}

bool StreamFile::Close() {
  if (!file_) return true;
  const bool closed = file_->Close();
  file_.reset();
  return closed;
}

} // namespace corbelle::platform
