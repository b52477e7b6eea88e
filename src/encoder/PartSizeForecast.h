#pragma once

#include <cstdint>
#include <optional>

namespace corbelle {

// How much of the next block a compressed file takes before it passes a size. A codec hands its
// bytes out only once it has a block, a page or a frame of them, so the file on disk lags behind
// the frames given, and the close writes what it still holds. The forecast counts the bytes on
// disk at the bytes per frame the file has had so far, and the frames the writer holds: the most
// it may hold, or, where the writer counts them (a codec block of heldFrames being filled), that
// count. While a file is too young to tell, the figure of the take's last file serves, else a
// first guess from the type and its setting. A block goes in as far as it fits, so that on a
// steady sound the files after the first end at or just under the size whatever the block's
// length; a file whose sound grows much harder to compress near its end may pass it by what the
// writer held.
//
// Where the writer counts what it holds, the close ends the file with a block of its own, and a
// short last block may cost more a frame than the full ones (FLAC's, by half as much again for
// some tones, and a little for noise): every block goes in only as far as a close right after it
// would still fit, at the most a frame of the take's short last blocks has cost (half as much
// again as the figure before the first), and the block that ends the file goes in as far as it
// ends on a full block, whose cost is known, where that leaves no more than a tenth of the size
// unused.
class PartSizeForecast {
public:
  // A new file, whose writer holds back at most heldFrames; firstGuess is the bytes per frame
  // to go by until a file has told its own. A new take forgets the figures of the files before.
  void BeginFile(std::int64_t heldFrames, double firstGuess, bool newTake);
  void Wrote(std::int64_t frames) { frames_ += frames; }
  // The file is about to be closed with bytes on disk and held of its frames not in them (where
  // the writer counts them); then it closed with closed bytes in it. Its figure, exact now, serves
  // the take's next file, and what its last block cost the take's next closes.
  void EndFile(std::uint64_t bytes, std::optional<std::int64_t> held, std::uint64_t closed);
  // Of frames more, how many the file takes and still closes at or under limit, bytes on disk now
  // and held of the frames given not in them yet (where the writer counts them). All of them
  // without a limit, and all of a file's first block (a split's file cannot be smaller than one
  // block) unless the first block is held to the limit too.
  std::int64_t FramesThatFit(std::uint64_t bytes, std::optional<std::int64_t> held,
                             std::int64_t frames, std::uint64_t limit);
  // Whether a file's first block is held to the limit, for a limit no file may pass (the take's
  // own size): it then goes in as far as the guess leaves room for it and for all the writer
  // may hold and add at the close (a codec's block, delay, padding and info frame), none of it
  // when even that is more than the limit.
  void HoldFirstBlock(bool held) { holdFirst_ = held; }

private:
  double BytesPerFrame(std::uint64_t bytes, std::int64_t held);
  // Of frames, those room has for, in whole frames.
  static std::int64_t Within(double room, std::int64_t frames);
  // The share of the file's figure a frame of a short last block may cost more.
  double LastBlockExtra(double figure) const;

  std::int64_t held_ = 0;
  std::int64_t frames_ = 0; // given to the writer in this file
  double firstGuess_ = 0;
  double learned_ = 0; // bytes per frame of a file old enough to tell; 0 when none was
  // The bytes a frame of the take's dearest short last block; none before the first.
  std::optional<double> lastBlockCost_;
  bool holdFirst_ = false;
};

} // namespace corbelle
