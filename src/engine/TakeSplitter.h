#pragma once

#include "common/Marker.h"
#include "common/WaveFormat.h"
#include "encoder/TakeEncoder.h"
#include "engine/TakeOptions.h"
#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// The files of one take: which file the next frame goes into and under which name, when a file
// is full (the options' split time or size, a pause, the size a WAV file can describe, the
// take's own size) and what the take's files hold. It writes the take's frames through the
// encoder, finishing one file and beginning the next in it; the controller opens the first file
// and finishes the last, and hears from Write how far the frames went and why they stopped.
class TakeSplitter {
public:
  // Why a Write stopped before its last frame.
  enum class Stop {
    None,           // every frame was written, or the room given ran out
    TakeSize,       // the take's files hold its size: the take is over
    NextFileFailed, // the full file could not be finished or the next one begun
    Refused,        // the encoder refused the piece; Written::result says why
  };
  struct Written {
    std::int64_t frames = 0;
    Stop stop = Stop::None;
    std::int32_t result = TakeEncoder::ENC_OK;
  };
  static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

  // The encoder is the take's and outlives the splitter.
  explicit TakeSplitter(TakeEncoder& encoder) : encoder_(encoder) {}

  // A take into fileName begins with these options at the capture's format; its first file is
  // then PartFile(), which the caller opens. The encoder's limits are set for that file.
  void Begin(const TakeOptions& options, const std::string& fileName, const WaveFormat& capture);
  // The last take's sizes are gone: a take is starting.
  void Forget() { endedBytes_ = 0; }
  // An earlier take's parts beside the name, removed once this take's first frames are in its
  // first file (where one of them keeps its name, the new file has replaced it).
  void ReplaceAtFirstFrames(std::shared_ptr<platform::FileSystem> files,
                            std::vector<std::string> parts);

  // Writes whole frames of samples into the take's files, at most room of them, each file's
  // first frames in a file of its own. takeEmpty: the take has no frame yet. Before each piece
  // goes to the encoder, beforePiece hears how many frames of samples were written already.
  Written Write(std::span<const std::byte> samples, std::int64_t room, bool takeEmpty,
                const std::function<void(std::int64_t written)>& beforePiece);
  Written Write(std::span<const std::int16_t> samples, std::int64_t room, bool takeEmpty,
                const std::function<void(std::int64_t written)>& beforePiece) {
    return Write(std::as_bytes(samples), room, takeEmpty, beforePiece);
  }
  // A marker at a frame of the take: the encoder has it once that frame is written, at its
  // place in the file it falls in. Markers come in the order of their frames.
  void Mark(const Marker& marker) { marks_.push_back(marker); }
  // The take stops: the markers past its last frame go at the end of the file open.
  void MarkRest();
  // The sound paused after frames were written: with a split at every pause, the next frame
  // begins a new file, and nothing of the codec's unfinished block is carried into it.
  void Paused();
  // The take was stopped; fileWasOpen when the stop closed a file of it.
  void Ended(bool fileWasOpen);

  // The number of the file being written when the take is split (1, 2...); 0 in the chosen file.
  int Part() const { return part_; }
  // The file being written, or the last one until the next take.
  const std::string& PartFile() const { return partFile_; }
  // The chosen file, or its part 1 when the options split it.
  std::string FirstPartFile() const;
  // How many files the take wrote; a next file begun but given no frame is none.
  int FileCount() const;
  // What the take's files hold, headers included: while running, or as they were closed.
  std::uint64_t TakeBytes(bool ended) const;

private:
  // The frames of a piece that fit before the next split by time.
  std::int64_t FitsInPart(std::int64_t frames) const;
  bool NextPartIfFull();
  // Whether the refused piece of that many frames is tried again smaller (the take's size
  // refuses a WAV piece whole), given it came when the take had written nothing.
  bool TriesSmaller(std::int32_t result, std::int32_t used, std::int64_t frames,
                    bool takeEmpty) const;
  void Wrote(std::int64_t frames);
  void LimitPart();
  std::int64_t SplitFrames() const;

  TakeEncoder& encoder_;
  TakeOptions options_;
  std::string fileName_; // the chosen file; its parts are named after it
  WaveFormat capture_;
  std::int32_t frameBytes_ = 0;
  std::shared_ptr<platform::FileSystem> files_;
  std::vector<std::string> earlierParts_;
  int part_ = 0;
  std::string partFile_;
  bool partFull_ = false;         // the next frame goes into the next file
  bool partEndsAtPause_ = false;  // and the codec's unfinished block does not
  std::int64_t partFrames_ = 0;   // written into the file now open
  std::uint64_t closedBytes_ = 0; // of the take's files already finished
  std::uint64_t endedBytes_ = 0;  // of all the last take's files once it ended
  bool partLimitEndsTake_ = false;
  std::int64_t takeFrames_ = 0; // written into all the take's files
  std::deque<Marker> marks_;    // at take frames not written yet
};

} // namespace corbelle
