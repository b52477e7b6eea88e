/*
 * Records the frames it is given in memory and passes their bytes to a File, so both can be
 * checked. 16-bit samples may wait: samples_ keeps them all, and writtenValues_ marks how far they
 * have been written out. 32-bit and float frames go straight to the file. Close writes whatever
 * still waits.
 */
#include "platform/codecs/soundfile/FakeSoundFileWriter.h"

namespace corbelle::platform {

SoundFileWriter::Status FakeSoundFileWriter::Open(std::unique_ptr<File> file,
                                                  const SoundFileSetup& setup) {
  // A refusal comes before any state changes, so an earlier recording stays readable.
  if (refuseOpen_ || !file) return kNotPossible;
  file_ = std::move(file);
  setup_ = setup;
  samples_.clear();
  integers_.clear();
  floats_.clear();
  bytes_ = 0;
  error_.clear();
  writtenValues_ = 0;
  return kOk;
}

SoundFileWriter::Status FakeSoundFileWriter::Write(const std::int16_t* frames, std::int64_t count) {
  if (!file_) return kWriteError;
  samples_.insert(samples_.end(), frames, frames + count * setup_.channels);
  // Only whole blocks go out: holding 4 frames of 2 channels makes a block of 8 values, so of 22
  // waiting 16 are written and 6 stay.
  const std::size_t block = static_cast<std::size_t>(holdFrames_) * setup_.channels;
  const std::size_t waiting = samples_.size() - writtenValues_;
  return WriteOut(block == 0 ? waiting : waiting / block * block);
}

std::optional<std::int64_t> FakeSoundFileWriter::FramesHeld() const {
  // Avoids a division by zero while the setup has no channels.
  if (setup_.channels == 0) return 0;
  return static_cast<std::int64_t>((samples_.size() - writtenValues_) / setup_.channels);
}

SoundFileWriter::Status FakeSoundFileWriter::Write(const std::int32_t* frames, std::int64_t count) {
  if (!file_) return kWriteError;
  integers_.insert(integers_.end(), frames, frames + count * setup_.channels);
  return WriteBytes(frames, count * setup_.channels * std::int64_t{sizeof *frames});
}

SoundFileWriter::Status FakeSoundFileWriter::Write(const float* frames, std::int64_t count) {
  if (!file_) return kWriteError;
  floats_.insert(floats_.end(), frames, frames + count * setup_.channels);
  return WriteBytes(frames, count * setup_.channels * std::int64_t{sizeof *frames});
}

SoundFileWriter::Status FakeSoundFileWriter::WriteOut(std::size_t values) {
  if (values == 0) return kOk;
  const auto size = static_cast<std::int64_t>(values * sizeof(std::int16_t));
  const Status status = WriteBytes(samples_.data() + writtenValues_, size);
  // Moves on even after a failed write, so those values are not sent again at the close.
  writtenValues_ += values;
  return status;
}

SoundFileWriter::Status FakeSoundFileWriter::WriteBytes(const void* data, std::int64_t size) {
  if (size == 0) return kOk;
  const std::int64_t written = file_->Write(data, size);
  // A short write still counts the bytes that got through.
  if (written > 0) bytes_ += static_cast<std::uint64_t>(written);
  // The first error is kept; later failures do not replace it.
  if (written != size && error_.empty()) error_ = file_->Error();
  return written == size ? kOk : kWriteError;
}

SoundFileWriter::Status FakeSoundFileWriter::Close() {
  if (!file_) return kOk;
  ++closes_;
  const bool flushed = WriteOut(samples_.size() - writtenValues_) == kOk;
  // The file is closed first in this expression, so it happens even when the flush failed; either
  // failure gives kWriteError.
  const bool closed = file_->Close() && flushed;
  file_.reset();
  return closed ? kOk : kWriteError;
}

} // namespace corbelle::platform
