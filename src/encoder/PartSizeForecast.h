#pragma once

#include <cstdint>

namespace corbelle {

// Whether a compressed file would pass a size with the next block. A codec hands its bytes out
// only once it has a block, a page or a frame of them, so the file on disk lags behind the
// frames given; the forecast counts what the writer may still hold, at the bytes per frame the
// file has had so far. While a file is too young to tell, the figure of the take's last file
// serves, else a first guess from the type and its setting. A steady sound then ends each file at
// or under the size; a file whose sound grows much harder to compress near its end may pass it by
// what the writer held.
class PartSizeForecast {
public:
  // A new file, whose writer holds back at most heldFrames; firstGuess is the bytes per frame
  // to go by until a file has told its own. A new take forgets the figure of the files before.
  void BeginFile(std::int64_t heldFrames, double firstGuess, bool newTake);
  void Wrote(std::int64_t frames) { frames_ += frames; }
  // The file closed with bytes in it: its figure, exact now, serves the take's next file.
  void EndFile(std::uint64_t bytes);
  // Whether the file, bytes on disk now, would pass limit once frames more are in it and it is
  // closed. The first block of a file always goes in: a file cannot be smaller than one block.
  bool WouldPass(std::uint64_t bytes, std::int64_t frames, std::uint64_t limit);

private:
  double BytesPerFrame(std::uint64_t bytes);

  std::int64_t held_ = 0;
  std::int64_t frames_ = 0; // given to the writer in this file
  double firstGuess_ = 0;
  double learned_ = 0; // bytes per frame of a file old enough to tell; 0 when none was
};

} // namespace corbelle
