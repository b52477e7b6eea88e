/*
 * Passes 16-bit samples unencoded to the file it was given and keeps a copy of them in memory.
 * Open takes the file over and resets the record, and Close gives the file back. The samples and
 * the byte count stay until the next Open that succeeds.
 */
#include "platform/soundfile/FakeSoundFileWriter.h"

namespace corbelle::platform {

SoundFileWriter::Status FakeSoundFileWriter::Open(std::unique_ptr<File> file,
                                                  const SoundFileSetup& setup) {
  if (refuseOpen_ || !file) return kNotPossible;
  file_ = std::move(file);
  setup_ = setup;
  samples_.clear();
  bytes_ = 0;
  return kOk;
}

SoundFileWriter::Status FakeSoundFileWriter::Write(const std::int16_t* frames, std::int64_t count) {
  if (!file_) return kWriteError;
  // count is in frames: 100 stereo frames are 200 values and 400 bytes.
  const std::int64_t values = count * setup_.channels;
  // Recorded before the file is asked, so samples_ also holds a block the file refused or cut
  // short, while bytes_ counts only what it took.
  samples_.insert(samples_.end(), frames, frames + values);
  const auto size = values * static_cast<std::int64_t>(sizeof(std::int16_t));
  const std::int64_t written = file_->Write(frames, size);
  if (written > 0) bytes_ += static_cast<std::uint64_t>(written);
  return written == size ? kOk : kWriteError;
}

SoundFileWriter::Status FakeSoundFileWriter::Close() {
  if (!file_) return kOk;
  ++closes_;
  const bool closed = file_->Close();
  file_.reset();
  return closed ? kOk : kWriteError;
}

} // namespace corbelle::platform
