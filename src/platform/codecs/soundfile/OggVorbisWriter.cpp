#include "platform/codecs/soundfile/OggVorbisWriter.h"

#include "platform/codecs/soundfile/VorbisChannelOrder.h"

#include <vorbis/vorbisenc.h>

#include <random>
#include <utility>

namespace corbelle::platform {

namespace {

constexpr int kQualitySteps = 10;
constexpr float kFullScale = 32768.0F;

void AddTag(vorbis_comment& comment, const char* name, const std::string& value) {
  if (!value.empty()) vorbis_comment_add_tag(&comment, name, value.c_str());
}

} // namespace

OggVorbisWriter::~OggVorbisWriter() { Close(); }

SoundFileWriter::Status OggVorbisWriter::Open(std::unique_ptr<File> file,
                                              const SoundFileSetup& setup) {
  Close();
  if (!file || setup.type != SoundFileType::Vorbis || setup.channels < 1 ||
      VorbisChannelOrder::Of(setup.channels).empty() || setup.setting < 0 ||
      setup.setting > kQualitySteps || !BeginStream(setup))
    return kNotPossible;
  file_.Open(std::move(file));
  // A stream into a pipe cannot come back to its comments.
  markerRoom_ = file_.Rewritable() ? setup.markerRoom : 0;
  return kOk;
}

bool OggVorbisWriter::BeginStream(const SoundFileSetup& setup) {
  vorbis_info_init(&info_);
  const float quality = static_cast<float>(setup.setting) / kQualitySteps;
  if (vorbis_encode_init_vbr(&info_, setup.channels, static_cast<long>(setup.rate), quality) != 0) {
    vorbis_info_clear(&info_);
    return false;
  }
  tags_ = setup.tags;
  headersWritten_ = false;
  rate_ = setup.rate;
  commentPage_.reset();
  markers_.clear();
  markersStale_ = false;
  vorbis_comment_init(&comment_);
  vorbis_analysis_init(&dsp_, &info_);
  vorbis_block_init(&dsp_, &block_);
  // Streams chained or multiplexed later must not share a serial number.
  ogg_stream_init(&ogg_, static_cast<int>(std::random_device{}()));
  channels_ = setup.channels;
  pageSpan_ = setup.rate / 2;
  pagedGranule_ = 0;
  held_ = pageSpan_ + vorbis_info_blocksize(&info_, 1);
  return true;
}

// The three headers; the first alone on the first page and the others on pages of their own
// before any sound, as the Ogg Vorbis mapping asks.
SoundFileWriter::Status OggVorbisWriter::WriteHeaders() {
  if (std::exchange(headersWritten_, true)) return kOk;
  AddTag(comment_, "TITLE", tags_.title);
  AddTag(comment_, "DATE", tags_.date);
  AddTag(comment_, "ENCODER", tags_.encoder);
  ogg_packet identification, comments, codebooks;
  vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
  ogg_stream_packetin(&ogg_, &identification);
  if (const Status status = PagesOut(true); status != kOk) return status;
  // The comments alone on their page, the markers' room after the framing bit.
  std::vector<std::uint8_t> roomy(comments.packet, comments.packet + comments.bytes);
  roomy.resize(roomy.size() + markerRoom_, 0);
  comments.packet = roomy.data();
  comments.bytes = static_cast<long>(roomy.size());
  ogg_stream_packetin(&ogg_, &comments);
  const std::uint64_t at = file_.Bytes();
  ogg_page page;
  if (ogg_stream_flush(&ogg_, &page) != 0) {
    std::vector<std::uint8_t> bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    if (markerRoom_ > 0) commentPage_ = OggCommentPage::Read(bytes, at, "\x03vorbis", true);
    if (!file_.Append(bytes.data(), static_cast<std::int64_t>(bytes.size()))) return kWriteError;
  }
  ogg_stream_packetin(&ogg_, &codebooks);
  return PagesOut(true);
}

void OggVorbisWriter::AddMarker(const Marker& marker) {
  if (markerRoom_ == 0) return;
  markers_.push_back(marker);
  markersStale_ = true;
}

// The comment page written over with the markers as chapters, as many as its room takes.
void OggVorbisWriter::RewriteComments() {
  markersStale_ = false;
  if (!commentPage_) return;
  VorbisComments list = commentPage_->Comments();
  list.AddChapters(markers_, rate_, commentPage_->Room());
  if (const auto page = commentPage_->With(list))
    file_.Rewrite(commentPage_->At(), page->data(), static_cast<std::int64_t>(page->size()));
}

SoundFileWriter::Status OggVorbisWriter::Write(const std::int16_t* frames, std::int64_t count) {
  return Encode(frames, count, 1.0F / kFullScale);
}

// libvorbis analyses floats: a wide take's go in as they are, past full scale too.
SoundFileWriter::Status OggVorbisWriter::Write(const float* frames, std::int64_t count) {
  return Encode(frames, count, 1.0F);
}

template <class Sample>
SoundFileWriter::Status OggVorbisWriter::Encode(const Sample* frames, std::int64_t count,
                                                float scale) {
  if (!IsOpen() || file_.Failed() || count < 0) return kWriteError;
  if (count == 0) return kOk;
  if (const Status status = WriteHeaders(); status != kOk) return status;
  float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
  const auto order = VorbisChannelOrder::Of(channels_);
  for (std::uint16_t c = 0; c < channels_; ++c) {
    const Sample* from = frames + order[c];
    for (std::int64_t i = 0; i < count; ++i)
      buffer[c][i] = static_cast<float>(from[i * channels_]) * scale;
  }
  vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
  const Status status = Analyse();
  if (status == kOk && markersStale_) RewriteComments();
  return status;
}

// Every block the encoder can finish becomes a packet; a page ends when it is full, or when half
// a second has gone in since the last page ended.
SoundFileWriter::Status OggVorbisWriter::Analyse() {
  while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
    vorbis_analysis(&block_, nullptr);
    vorbis_bitrate_addblock(&block_);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
      ogg_stream_packetin(&ogg_, &packet);
      const bool due = packet.e_o_s != 0 || packet.granulepos - pagedGranule_ >= pageSpan_;
      if (const Status status = PagesOut(due); status != kOk) return status;
    }
  }
  return kOk;
}

SoundFileWriter::Status OggVorbisWriter::PagesOut(bool force) {
  ogg_page page;
  while ((force ? ogg_stream_flush(&ogg_, &page) : ogg_stream_pageout(&ogg_, &page)) != 0) {
    if (!file_.Append(page.header, page.header_len) || !file_.Append(page.body, page.body_len))
      return kWriteError;
    if (ogg_page_granulepos(&page) >= 0) pagedGranule_ = ogg_page_granulepos(&page);
  }
  return kOk;
}

SoundFileWriter::Status OggVorbisWriter::Close() {
  if (!IsOpen()) return kOk;
  // The last packet, marked as the stream's end, pads the final block; after a failure nothing
  // more is written.
  Status rest = kWriteError;
  if (!file_.Failed() && WriteHeaders() == kOk) {
    vorbis_analysis_wrote(&dsp_, 0);
    rest = Analyse();
  }
  if (rest == kOk && markersStale_) RewriteComments();
  EndStream();
  const bool closed = file_.Close();
  return rest == kOk && closed ? kOk : kWriteError;
}

void OggVorbisWriter::EndStream() {
  ogg_stream_clear(&ogg_);
  vorbis_block_clear(&block_);
  vorbis_dsp_clear(&dsp_);
  vorbis_comment_clear(&comment_);
  vorbis_info_clear(&info_);
}

} // namespace corbelle::platform
