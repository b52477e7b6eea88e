#pragma once

#include "platform/codecs/soundfile/SoundFileWriter.h"
#include "platform/codecs/soundfile/StreamFile.h"

#include <cstdint>
#include <memory>
#include <vector>

struct lame_global_struct;

namespace corbelle::platform {

// MP3 files from LAME itself (libmp3lame, the encoder the codec library wraps for MP3 in WAV,
// with the codec library's settings: constant bit rate, joint stereo, LAME's own quality), after
// an ID3v2.4 tag: libsndfile's own MP3 writer measured more than twice the processor time of the
// same LAME, about 2 dB quieter than its input, and dated by the year alone. Each block's frames
// are appended as LAME makes them. LAME's first frame holds the place of its info frame (the
// LAME tag: the frame count, the encoder's delay and the padding of the last frame); Close writes
// the tag there, so that players play exactly the samples given, and split parts follow each
// other without a gap. A take cut short before its close has a silent frame there instead. A
// file that can be written over keeps its markers as ID3v2 chapters (CHAP frames listed by a
// CTOC), in the tag's padding reserved for them: the tag is written over after each marker.
class Mp3StreamWriter final : public SoundFileWriter {
public:
  Mp3StreamWriter() = default;
  ~Mp3StreamWriter() override;
  Mp3StreamWriter(const Mp3StreamWriter&) = delete;
  Mp3StreamWriter& operator=(const Mp3StreamWriter&) = delete;

  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override;
  // No integers but 16-bit ones.
  using SoundFileWriter::Write;
  Status Write(const std::int16_t* frames, std::int64_t count) override;
  Status Write(const float* frames, std::int64_t count) override;
  void SetDate(const std::string& date) override { tags_.date = date; }
  std::uint64_t Bytes() const override { return file_.Bytes(); }
  // LAME's delay and look-ahead, the frame it is filling and the padding its last frames add at
  // the close: a 4 s take closed 167 bytes past a forecast that allowed four frames, so eight
  // are allowed.
  std::int64_t FramesHeldAtMost() const override { return 8 * 1152; }
  Status Close() override;
  bool IsOpen() const override { return file_.IsOpen(); }
  std::string Error() const override { return file_.Error(); }

  void AddMarker(const Marker& marker) override;

  // The ID3v2.4 tag of title (TIT2), date (TDRC, to the second) and encoder (TSSE), in UTF-8,
  // and the markers at rate as chapters, the last ending at endFrame, as many as room bytes take;
  // the rest of the room is padding, so the tag's size is that of no markers and the room.
  static std::vector<std::uint8_t> Id3Tag(const SoundFileTags& tags,
                                          const std::vector<Marker>& markers, std::uint32_t rate,
                                          std::int64_t endFrame, std::size_t room);

private:
  bool OpenEncoder(const SoundFileSetup& setup);
  template <class Sample> Status Encode(const Sample* frames, std::int64_t count);
  // LAME's bytes of that many frames (negative: it failed), in made_.
  int EncodePiece(const std::int16_t* pcm, int frames);
  int EncodePiece(const float* pcm, int frames);
  void CloseEncoder();
  // The bytes LAME made (negative: it failed) onto the file.
  Status Append(int made);
  Status WriteLameTag();
  // The ID3v2.4 tag, once, before the first frames or at a close before any.
  Status WriteId3Tag();
  Status RewriteId3Tag();

  lame_global_struct* lame_ = nullptr;
  std::vector<unsigned char> made_; // what LAME hands out, a second of frames at most
  std::uint64_t tagAt_ = 0;         // where LAME's first frame begins in the file
  SoundFileTags tags_;
  bool id3Written_ = false;
  std::uint16_t channels_ = 0;
  int framesPerCall_ = 0; // the frames each call to LAME takes at most
  StreamFile file_;
  std::uint32_t rate_ = 0;
  std::size_t markerRoom_ = 0; // 0 where the file keeps no markers
  std::vector<Marker> markers_;
  bool markersStale_ = false;
  std::int64_t framesGiven_ = 0;
};

} // namespace corbelle::platform
