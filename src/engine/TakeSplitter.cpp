#include "engine/TakeSplitter.h"

#include "engine/PartName.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corbelle {

void TakeSplitter::Begin(const TakeOptions& options, const std::string& fileName,
                         const WaveFormat& capture) {
  options_ = options;
  fileName_ = fileName;
  capture_ = capture;
  frameBytes_ = capture.blockAlign;
  part_ = options_.Splits() ? 1 : 0;
  partFile_ = part_ > 0 ? PartName(fileName_, part_) : fileName_;
  partFull_ = false;
  partEndsAtPause_ = false;
  partFrames_ = 0;
  takeFrames_ = 0;
  marks_.clear();
  closedBytes_ = 0;
  LimitPart();
}

void TakeSplitter::ReplaceAtFirstFrames(std::shared_ptr<platform::FileSystem> files,
                                        std::vector<std::string> parts) {
  files_ = std::move(files);
  earlierParts_ = std::move(parts);
}

TakeSplitter::Written
TakeSplitter::Write(std::span<const std::byte> samples, std::int64_t room, bool takeEmpty,
                    const std::function<void(std::int64_t written)>& beforePiece) {
  Written written;
  if (frameBytes_ <= 0) return written;
  const auto frameSize = static_cast<std::size_t>(frameBytes_);
  // A piece the take's size refused whole (a WAV file takes a piece whole or not at all) is tried
  // in halves down to a frame, so the take ends at or under its size, full to the frame.
  std::int64_t sizeCap = kNoLimit;
  while (!samples.empty()) {
    // Checked before the next file is opened: a take that ends where a file does leaves no empty
    // file after it.
    if (written.frames >= room) break;
    const std::int64_t frames =
        std::min({FitsInPart(static_cast<std::int64_t>(samples.size() / frameSize)),
                  room - written.frames, sizeCap});
    if (!NextPartIfFull()) {
      written.stop = Stop::NextFileFailed;
      return written;
    }
    const auto piece = samples.first(static_cast<std::size_t>(frames) * frameSize);
    std::int32_t used = 0;
    if (beforePiece) beforePiece(written.frames);
    const std::int32_t result =
        encoder_.Encoder_Encode(piece.data(), static_cast<std::int32_t>(piece.size_bytes()), used);
    if (result == TakeEncoder::ENC_PARTLIMIT && used > 0) {
      // The file took what its size leaves of the piece: the rest goes on in the next one, or
      // the take ends here.
      const std::int64_t took = used / frameBytes_;
      written.frames += took;
      Wrote(took);
      samples = samples.subspan(static_cast<std::size_t>(took) * frameSize);
    }
    if (TriesSmaller(result, used, frames, takeEmpty && written.frames == 0)) {
      sizeCap = frames / 2;
      continue;
    }
    // The take's own size ends it; the size of a split or of what a WAV file can describe only
    // ends the file, when it holds something.
    if (result == TakeEncoder::ENC_PARTLIMIT && partLimitEndsTake_) {
      written.stop = Stop::TakeSize;
      return written;
    }
    if ((result == TakeEncoder::ENC_PARTLIMIT || result == TakeEncoder::ENC_SIZELIMIT) &&
        partFrames_ > 0) {
      partFull_ = true;
      continue;
    }
    if (result != TakeEncoder::ENC_OK) {
      written.stop = Stop::Refused;
      written.result = result;
      return written;
    }
    written.frames += frames;
    Wrote(frames);
    samples = samples.subspan(piece.size());
  }
  return written;
}

// A file after the first that would begin with a sliver is not begun: only a file that holds
// something, or the take's first, is filled to the frame.
bool TakeSplitter::TriesSmaller(std::int32_t result, std::int32_t used, std::int64_t frames,
                                bool takeEmpty) const {
  return result == TakeEncoder::ENC_PARTLIMIT && partLimitEndsTake_ && used == 0 && frames > 1 &&
         (partFrames_ > 0 || takeEmpty);
}

void TakeSplitter::Wrote(std::int64_t frames) {
  if (frames <= 0) return;
  for (const std::string& part : std::exchange(earlierParts_, {}))
    if (part != partFile_) files_->Remove(part);
  // The markers among these frames are in the file they went into.
  for (; !marks_.empty() && marks_.front().frame < takeFrames_ + frames; marks_.pop_front())
    encoder_.AddMarker({partFrames_ + std::max<std::int64_t>(marks_.front().frame - takeFrames_, 0),
                        marks_.front().text});
  takeFrames_ += frames;
  partFrames_ += frames;
  if (options_.splitSeconds > 0 && partFrames_ >= SplitFrames()) partFull_ = true;
}

void TakeSplitter::MarkRest() {
  for (; !marks_.empty(); marks_.pop_front())
    encoder_.AddMarker({partFrames_, marks_.front().text});
}

void TakeSplitter::Paused() {
  if (options_.splitOnPause && partFrames_ > 0) partFull_ = partEndsAtPause_ = true;
}

void TakeSplitter::Ended(bool fileWasOpen) {
  // A file the encoder closed before (a next part it could not begin) is counted already.
  endedBytes_ = closedBytes_ + (fileWasOpen ? encoder_.LastFileBytes() : 0);
}

// A full file counts as the next, empty one.
std::int64_t TakeSplitter::FitsInPart(std::int64_t frames) const {
  if (options_.splitSeconds <= 0) return frames;
  return std::min(frames, SplitFrames() - (partFull_ ? 0 : partFrames_));
}

std::int64_t TakeSplitter::SplitFrames() const {
  return std::llround(options_.splitSeconds * capture_.samplesPerSec);
}

// Goes on in the next file when the one open is full; false when that failed.
bool TakeSplitter::NextPartIfFull() {
  if (!partFull_) return true;
  // A take not split by the options is continued only past the size a WAV file can describe; its
  // first file keeps the chosen name.
  part_ = std::max(part_ + 1, 2);
  partFile_ = PartName(fileName_, part_);
  partFull_ = false;
  partFrames_ = 0;
  // Across a pause nothing is joined: each file ends with its sound's last block, padded by the
  // codec as a take's end is. Elsewhere the codec's unfinished block goes on in the next file.
  std::int32_t result = TakeEncoder::ENC_OK;
  if (std::exchange(partEndsAtPause_, false)) {
    result = encoder_.Encoder_EncoderClose();
    const std::int32_t opened = encoder_.Encoder_EncoderInit(capture_, partFile_);
    if (result == TakeEncoder::ENC_OK) result = opened;
  } else {
    result = encoder_.Encoder_ContinueIn(partFile_);
  }
  // The file as it was closed, with what the codec still held, counts against the take's size;
  // the new one is limited before its first block.
  closedBytes_ += encoder_.LastFileBytes();
  LimitPart();
  return result == TakeEncoder::ENC_OK;
}

// The next file may hold up to the split size, or what the take's size leaves, the lower.
void TakeSplitter::LimitPart() {
  const std::uint64_t split = options_.splitBytes;
  const std::uint64_t max = options_.maxBytes;
  // A file holds at least its header, so a take at its size ends in a file that refuses at once.
  const std::uint64_t left = max > closedBytes_ ? max - closedBytes_ : 1;
  partLimitEndsTake_ = max > 0 && (split == 0 || left <= split);
  encoder_.SetPartLimit(partLimitEndsTake_ ? left : split);
  encoder_.LimitEndsTake(partLimitEndsTake_);
}

std::string TakeSplitter::FirstPartFile() const {
  return options_.Splits() ? PartName(fileName_, 1) : fileName_;
}

int TakeSplitter::FileCount() const {
  return part_ > 1 && partFrames_ == 0 ? part_ - 1 : std::max(part_, 1);
}

std::uint64_t TakeSplitter::TakeBytes(bool ended) const {
  return ended ? endedBytes_ : closedBytes_ + encoder_.FileBytes();
}

} // namespace corbelle
