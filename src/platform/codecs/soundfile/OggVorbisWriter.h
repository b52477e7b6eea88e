#pragma once

#include "platform/codecs/soundfile/OggCommentPage.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"
#include "platform/codecs/soundfile/StreamFile.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace corbelle::platform {

// Ogg Vorbis files straight from libvorbis and libogg. libsndfile's Vorbis writer ends a page only
// when it holds about 4 kB, which a quiet take or a low rate fills in several seconds, all of
// them lost when the program is killed; here a page ends whenever half a second of sound has gone
// into the stream since the last one, at every rate and quality. A file that can be written over
// keeps its markers as chapters in its comment header, which stands alone on its page with room
// for them, written over in place after each marker (see OggCommentPage).
class OggVorbisWriter final : public SoundFileWriter {
public:
  OggVorbisWriter() = default;
  ~OggVorbisWriter() override;
  OggVorbisWriter(const OggVorbisWriter&) = delete;
  OggVorbisWriter& operator=(const OggVorbisWriter&) = delete;

  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override;
  // No integers but 16-bit ones.
  using SoundFileWriter::Write;
  Status Write(const std::int16_t* frames, std::int64_t count) override;
  Status Write(const float* frames, std::int64_t count) override;
  void SetDate(const std::string& date) override { tags_.date = date; }
  void AddMarker(const Marker& marker) override;
  std::uint64_t Bytes() const override { return file_.Bytes(); }
  // Half a second of a page not yet ended and the long block the analysis still holds.
  std::int64_t FramesHeldAtMost() const override { return held_; }
  Status Close() override;
  bool IsOpen() const override { return file_.IsOpen(); }
  std::string Error() const override { return file_.Error(); }

private:
  bool BeginStream(const SoundFileSetup& setup);
  // Samples times scale into the analysis, which works at full scale +-1.0.
  template <class Sample> Status Encode(const Sample* frames, std::int64_t count, float scale);
  // The three headers, once, before the first frames or at a close before any.
  Status WriteHeaders();
  Status Analyse();
  Status PagesOut(bool force);
  void EndStream();
  void RewriteComments();

  StreamFile file_;
  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state ogg_{};
  std::uint16_t channels_ = 0;
  // Samples of a channel in half a second, and the last granule position a page ended on.
  ogg_int64_t pageSpan_ = 0;
  ogg_int64_t pagedGranule_ = 0;
  std::int64_t held_ = 0;
  SoundFileTags tags_;
  bool headersWritten_ = false;
  std::uint32_t rate_ = 0;
  std::size_t markerRoom_ = 0; // 0 where the file keeps no markers
  std::optional<OggCommentPage> commentPage_;
  std::vector<Marker> markers_;
  bool markersStale_ = false;
};

} // namespace corbelle::platform
