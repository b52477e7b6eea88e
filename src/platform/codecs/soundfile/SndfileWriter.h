#pragma once

#include "platform/codecs/soundfile/FlacStreamLength.h"
#include "platform/codecs/soundfile/OggCommentPage.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"
#include "platform/codecs/soundfile/VorbisComments.h"

#include <sndfile.h>

#include <vector>

namespace corbelle::platform {

// The writer over libsndfile of the types in its table (FLAC, Opus), whose virtual I/O sends every
// byte to the File. A FLAC file that can be written over says its length in STREAMINFO after each
// block that brought out a frame (libFLAC writes it only at the end), so a crash leaves a file that
// says what it holds; one cut short by a full disk ends in its last whole frame, which its
// STREAMINFO counts. A file that can be written over keeps its markers as chapters in its
// comments, whose room is reserved when the stream begins (a comment of spaces) and rewritten in
// place after the headers and whenever a marker came: FLAC's VORBIS_COMMENT block, at 44.1 kHz
// with a CUESHEET of the markers (FlacCueSheet) before it while it fits, its room past them a
// PADDING block; Opus's comment page, its room zeros after the comments.
class SndfileWriter final : public SoundFileWriter {
public:
  SndfileWriter() = default;
  ~SndfileWriter() override;
  SndfileWriter(const SndfileWriter&) = delete;
  SndfileWriter& operator=(const SndfileWriter&) = delete;

  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override;
  Status Write(const std::int16_t* frames, std::int64_t count) override;
  // FLAC's alone.
  Status Write(const std::int32_t* frames, std::int64_t count) override;
  Status Write(const float* frames, std::int64_t count) override;
  // libsndfile writes the stream's headers, tags and all, with the first frame.
  void SetDate(const std::string& date) override;
  std::uint64_t Bytes() const override { return bytes_; }
  std::int64_t FramesHeldAtMost() const override { return held_; }
  std::optional<std::int64_t> FramesHeld() const override;
  void AddMarker(const Marker& marker) override;
  Status Close() override;
  bool IsOpen() const override { return sound_ != nullptr; }
  std::string Error() const override { return error_; }

  // The types this writer writes.
  static std::vector<SoundFileType> Types();
  // libsndfile's compression level (0 best, 1 smallest) for the setting, or below 0 where the
  // type has no such setting at that rate and channels.
  static double CompressionLevel(const SoundFileSetup& setup);

private:
  static sf_count_t Length(void* self);
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* data, sf_count_t count, void* self);
  static sf_count_t WriteBytes(const void* data, sf_count_t count, void* self);
  static sf_count_t Tell(void* self);
  bool Configure(const SoundFileSetup& setup);
  // After libsndfile wrote of count frames: the length and the markers brought up to date.
  Status Wrote(sf_count_t written, std::int64_t count);
  void Drop();
  bool CountsFlacLength() const;
  void AnnounceLength();
  void EndInWholeFrames();
  void FindComments(const std::uint8_t* data, std::int64_t count, std::int64_t at);
  void FindFlacComments(const std::uint8_t* data, std::int64_t count, std::int64_t at);
  void FindOggComments(const std::uint8_t* data, std::int64_t count, std::int64_t at);
  void RewriteComments();
  std::optional<std::vector<std::uint8_t>> FlacCommentBlocks(const VorbisComments& list,
                                                             std::size_t chapters) const;

  std::unique_ptr<File> file_;
  SNDFILE* sound_ = nullptr;
  std::uint64_t bytes_ = 0;
  std::int64_t held_ = 0;
  std::int64_t flacBlock_ = 0; // frames of a FLAC block; 0 for Opus
  std::int64_t given_ = 0;     // frames since Open
  bool failed_ = false;
  std::string error_; // the file's reason for the first write it refused
  SoundFileSetup setup_;
  FlacStreamLength length_;
  std::int64_t announced_ = 0; // the length STREAMINFO says, in samples
  // The FLAC metadata block headers as they are written: where the next begins, whether the last
  // came; the comment block's place, its body's length and its comments, room dropped.
  std::int64_t nextBlockAt_ = 0;
  bool blocksEnded_ = false;
  std::int64_t commentsAt_ = -1;
  std::int64_t commentsLength_ = 0;
  std::optional<VorbisComments> comments_;
  // Opus's: its comment page, found in the stream's first bytes.
  std::optional<OggCommentPage> oggComments_;
  std::vector<std::uint8_t> head_;
  std::string roomFiller_; // "" when the file keeps no markers
  std::vector<Marker> markers_;
  bool commentsStale_ = false; // the block on the disk lacks a marker, or still holds the room
  std::vector<std::int32_t> scaled_; // integers at libsndfile's full scale
  std::vector<std::int16_t> shorts_; // an Opus file's frames in its channel order
  std::vector<float> floats_;
};

} // namespace corbelle::platform
