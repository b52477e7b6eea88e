#pragma once

#include "platform/audio/wavein/CaptureSink.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle::platform {

// What a stream's callbacks gathered for its sink between two hand-offs, in the order it came:
// frames, frames lost, and at last the failure. A stream gathers under its loop's lock and hands
// over without it, so the sink is never called with a lock that the stream's owner may need.
// Its memory is kept from one round to the next.
class CaptureBatch {
public:
  explicit CaptureBatch(std::uint32_t frameBytes) : frameBytes_(frameBytes) {}

  // Bytes as they came; a part of a frame at the end waits for the rest.
  void Keep(std::span<const std::byte> bytes);
  // Frames the device dropped here; a part of a frame waiting is lost with them.
  void Lose(std::uint64_t frames);
  // The device stopped for good: said once, nothing is kept after it.
  void Fail(const std::string& reason);
  bool Failed() const { return failed_; }
  // Forgets what was gathered (the device was stopped), but not a failure.
  void Clear();
  // Moves what is whole into out, which had been handed; false when there was nothing.
  bool MoveTo(CaptureBatch& out);
  // The frames moved here, to be completed before they are handed.
  std::span<std::byte> Bytes() { return bytes_; }
  // Says everything to the sink in order and forgets it.
  void HandTo(CaptureSink& sink);

private:
  struct Piece {
    std::uint64_t lost = 0; // frames lost before
    std::size_t bytes = 0;  // then these bytes
  };

  std::size_t Waiting() const { return bytes_.size() % frameBytes_; }
  void Forget();

  std::uint32_t frameBytes_;
  std::vector<std::byte> bytes_;
  std::vector<Piece> pieces_;
  bool failed_ = false;
  std::string failure_; // to be said, once
};

} // namespace corbelle::platform
