/*
 * Gathers captured bytes, losses and a final failure as an ordered list of pieces, and later
 * replays them to a sink. Each piece is a loss followed by bytes, and a partial frame can only
 * stand at the end of the last one. MoveTo carries the whole frames to a second batch, on which
 * HandTo then makes the sink's calls.
 */
#include "platform/audio/wavein/CaptureBatch.h"

#include <algorithm>

namespace corbelle::platform {

void CaptureBatch::Keep(std::span<const std::byte> bytes) {
  if (failed_ || bytes.empty()) return;
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  if (pieces_.empty())
    pieces_.push_back({0, bytes.size()});
  else
    pieces_.back().bytes += bytes.size();
}

void CaptureBatch::Lose(std::uint64_t frames) {
  if (failed_ || frames == 0) return;
  // The partial frame can never be completed, so it counts as one more lost. With 4-byte frames,
  // 10 bytes kept and 5 frames lost, 8 bytes stay and 6 frames are lost.
  if (const std::size_t waiting = Waiting(); waiting != 0) {
    bytes_.resize(bytes_.size() - waiting);
    pieces_.back().bytes -= waiting;
    ++frames;
  }
  // A piece's loss comes before its bytes, so a loss after bytes needs a new piece; consecutive
  // losses add up in one.
  if (pieces_.empty() || pieces_.back().bytes != 0)
    pieces_.push_back({frames, 0});
  else
    pieces_.back().lost += frames;
}

void CaptureBatch::Fail(const std::string& reason) {
  if (failed_) return;
  if (const std::size_t waiting = Waiting(); waiting != 0) {
    bytes_.resize(bytes_.size() - waiting);
    pieces_.back().bytes -= waiting;
  }
  // Stays set after failure_ has been handed on, which keeps the failure from being said twice.
  failed_ = true;
  failure_ = reason;
}

void CaptureBatch::Clear() {
  bytes_.clear();
  pieces_.clear();
}

bool CaptureBatch::MoveTo(CaptureBatch& out) {
  const std::size_t waiting = Waiting();
  const bool lost = std::any_of(pieces_.begin(), pieces_.end(),
                                [](const Piece& piece) { return piece.lost != 0; });
  // A partial frame alone is not worth a hand-off.
  if (bytes_.size() == waiting && !lost && failure_.empty()) return false;
  // Swapped, not copied: both batches keep the memory they grew to.
  std::swap(bytes_, out.bytes_);
  std::swap(pieces_, out.pieces_);
  std::swap(failure_, out.failure_);
  // Drops what out held before the swap.
  Forget();
  if (waiting != 0) {
    // The partial frame comes back to wait for its rest: of 10 bytes in 4-byte frames, 8 move and
    // 2 stay.
    bytes_.assign(out.bytes_.end() - static_cast<std::ptrdiff_t>(waiting), out.bytes_.end());
    out.bytes_.resize(out.bytes_.size() - waiting);
    out.pieces_.back().bytes -= waiting;
    pieces_.push_back({0, waiting});
  }
  return true;
}

void CaptureBatch::HandTo(CaptureSink& sink) {
  std::size_t offset = 0;
  for (const Piece& piece : pieces_) {
    if (piece.lost != 0) sink.Lost(piece.lost);
    if (piece.bytes != 0) sink.Deliver(std::span(bytes_).subspan(offset, piece.bytes));
    offset += piece.bytes;
  }
  // Comes last, after all the sound that preceded the failure.
  if (!failure_.empty()) sink.Failed(failure_);
  Forget();
}

void CaptureBatch::Forget() {
  bytes_.clear();
  pieces_.clear();
  failure_.clear();
}

} // namespace corbelle::platform
