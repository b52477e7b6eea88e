#include "platform/codecs/soundfile/Mp3StreamWriter.h"

#include <lame/lame.h>

#include <algorithm>
#include <utility>

namespace corbelle::platform {

namespace {

// ID3v2 sizes keep the top bit of each byte clear.
void PutSyncSafe(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 21; shift >= 0; shift -= 7)
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0x7F));
}

void PutBytes(std::vector<std::uint8_t>& out, const std::string& text) {
  for (const char c : text)
    out.push_back(static_cast<std::uint8_t>(c));
}

void PutFrame(std::vector<std::uint8_t>& out, const char (&id)[5],
              const std::vector<std::uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  PutSyncSafe(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), {0, 0}); // no flags
  out.insert(out.end(), body.begin(), body.end());
}

void PutTextFrame(std::vector<std::uint8_t>& out, const char (&id)[5], const std::string& text) {
  if (text.empty()) return;
  std::vector<std::uint8_t> body{3}; // UTF-8
  PutBytes(body, text);
  PutFrame(out, id, body);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Milliseconds(std::int64_t frame, std::uint32_t rate) {
  return static_cast<std::uint32_t>(rate > 0 ? std::max<std::int64_t>(frame, 0) * 1000 / rate : 0);
}

// The chapters' frames: a CHAP for each marker, from its frame to the next one's (the last to
// the end), its text a TIT2 within, after a CTOC that lists them in order.
std::vector<std::uint8_t> ChapterFrames(const std::vector<Marker>& markers, std::uint32_t rate,
                                        std::int64_t endFrame) {
  std::vector<std::uint8_t> toc;
  PutBytes(toc, "toc");
  toc.insert(toc.end(), {0, 0x03, static_cast<std::uint8_t>(markers.size())}); // top, ordered
  std::vector<std::uint8_t> chapters;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const std::string id = "chp" + std::to_string(i + 1);
    PutBytes(toc, id);
    toc.push_back(0);
    std::vector<std::uint8_t> chapter;
    PutBytes(chapter, id);
    chapter.push_back(0);
    const std::int64_t end = i + 1 < markers.size() ? markers[i + 1].frame : endFrame;
    Put32(chapter, Milliseconds(markers[i].frame, rate));
    Put32(chapter, Milliseconds(std::max(end, markers[i].frame), rate));
    Put32(chapter, 0xFFFFFFFF); // no byte offsets
    Put32(chapter, 0xFFFFFFFF);
    PutTextFrame(chapter, "TIT2", markers[i].text);
    PutFrame(chapters, "CHAP", chapter);
  }
  std::vector<std::uint8_t> frames;
  if (markers.empty()) return frames;
  PutFrame(frames, "CTOC", toc);
  frames.insert(frames.end(), chapters.begin(), chapters.end());
  return frames;
}

} // namespace

Mp3StreamWriter::~Mp3StreamWriter() { Close(); }

std::vector<std::uint8_t> Mp3StreamWriter::Id3Tag(const SoundFileTags& tags,
                                                  const std::vector<Marker>& markers,
                                                  std::uint32_t rate, std::int64_t endFrame,
                                                  std::size_t room) {
  std::vector<std::uint8_t> frames;
  PutTextFrame(frames, "TIT2", tags.title);
  // ID3v2.4 timestamps are ISO 8601 to the second without a zone.
  PutTextFrame(frames, "TDRC", tags.date.substr(0, 19));
  PutTextFrame(frames, "TSSE", tags.encoder);
  const std::size_t size = frames.size() + room;
  // As many chapters as the room takes; a CTOC lists at most 255.
  for (std::size_t kept = std::min<std::size_t>(markers.size(), 255); kept > 0; --kept) {
    const auto chapters = ChapterFrames(
        std::vector<Marker>(markers.begin(), markers.begin() + static_cast<std::ptrdiff_t>(kept)),
        rate, kept == markers.size() ? endFrame : markers[kept].frame);
    if (frames.size() + chapters.size() > size) continue;
    frames.insert(frames.end(), chapters.begin(), chapters.end());
    break;
  }
  frames.resize(size, 0); // the padding ID3v2 allows after its frames
  std::vector<std::uint8_t> tag{'I', 'D', '3', 4, 0, 0};
  PutSyncSafe(tag, static_cast<std::uint32_t>(frames.size()));
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

SoundFileWriter::Status Mp3StreamWriter::Open(std::unique_ptr<File> file,
                                              const SoundFileSetup& setup) {
  Close();
  if (!file || setup.type != SoundFileType::Mp3 || !OpenEncoder(setup)) return kNotPossible;
  file_.Open(std::move(file));
  tags_ = setup.tags;
  id3Written_ = false;
  rate_ = setup.rate;
  // A stream into a pipe cannot come back to its tag.
  markerRoom_ = file_.Rewritable() ? setup.markerRoom : 0;
  markers_.clear();
  markersStale_ = false;
  framesGiven_ = 0;
  return kOk;
}

void Mp3StreamWriter::AddMarker(const Marker& marker) {
  if (markerRoom_ == 0) return;
  markers_.push_back(marker);
  markersStale_ = true;
}

SoundFileWriter::Status Mp3StreamWriter::WriteId3Tag() {
  if (std::exchange(id3Written_, true)) return kOk;
  const auto tag = Id3Tag(tags_, {}, rate_, 0, markerRoom_);
  tagAt_ = tag.size();
  return file_.Append(tag.data(), static_cast<std::int64_t>(tag.size())) ? kOk : kWriteError;
}

// The tag written over with the markers as chapters, the same size, its padding less.
SoundFileWriter::Status Mp3StreamWriter::RewriteId3Tag() {
  markersStale_ = false;
  const auto tag = Id3Tag(tags_, markers_, rate_, framesGiven_, markerRoom_);
  if (tag.size() != tagAt_) return kOk;
  return file_.Rewrite(0, tag.data(), static_cast<std::int64_t>(tag.size())) ? kOk : kWriteError;
}

// The codec library's settings for LAME, and its info frame, which the codec library leaves out.
bool Mp3StreamWriter::OpenEncoder(const SoundFileSetup& setup) {
  if (setup.setting <= 0 || setup.channels < 1 || setup.channels > 2 || setup.rate == 0)
    return false;
  lame_ = lame_init();
  if (lame_ == nullptr) return false;
  const int rate = static_cast<int>(setup.rate);
  lame_set_in_samplerate(lame_, rate);
  lame_set_out_samplerate(lame_, rate); // else LAME picks a rate of its own for the bit rate
  lame_set_num_channels(lame_, setup.channels);
  lame_set_mode(lame_, setup.channels == 2 ? JOINT_STEREO : MONO);
  lame_set_VBR(lame_, vbr_off);
  lame_set_brate(lame_, setup.setting);
  lame_set_bWriteVbrTag(lame_, 1);
  lame_set_write_id3tag_automatic(lame_, 0); // the tag is the program's own
  if (lame_init_params(lame_) < 0 || lame_get_out_samplerate(lame_) != rate ||
      lame_get_brate(lame_) != setup.setting) {
    CloseEncoder();
    return false;
  }
  channels_ = setup.channels;
  framesPerCall_ = rate;
  // LAME's own bound for what a call makes: 1.25 times the samples and 7200 bytes.
  made_.assign(static_cast<std::size_t>(framesPerCall_) * 5 / 4 + 7200, 0);
  return true;
}

void Mp3StreamWriter::CloseEncoder() {
  if (lame_ != nullptr) lame_close(lame_);
  lame_ = nullptr;
}

int Mp3StreamWriter::EncodePiece(const std::int16_t* pcm, int frames) {
  const int room = static_cast<int>(made_.size());
  // LAME's interleaved call takes its input as writable, but only reads it.
  auto* samples = const_cast<std::int16_t*>(pcm);
  return channels_ == 2 ? lame_encode_buffer_interleaved(lame_, samples, frames, made_.data(), room)
                        : lame_encode_buffer(lame_, samples, samples, frames, made_.data(), room);
}

// LAME takes floats at full scale +-1.0 and works in float; what goes past it is encoded as
// it is.
int Mp3StreamWriter::EncodePiece(const float* pcm, int frames) {
  const int room = static_cast<int>(made_.size());
  return channels_ == 2
             ? lame_encode_buffer_interleaved_ieee_float(lame_, pcm, frames, made_.data(), room)
             : lame_encode_buffer_ieee_float(lame_, pcm, pcm, frames, made_.data(), room);
}

SoundFileWriter::Status Mp3StreamWriter::Write(const std::int16_t* frames, std::int64_t count) {
  return Encode(frames, count);
}

SoundFileWriter::Status Mp3StreamWriter::Write(const float* frames, std::int64_t count) {
  return Encode(frames, count);
}

template <class Sample>
SoundFileWriter::Status Mp3StreamWriter::Encode(const Sample* frames, std::int64_t count) {
  if (!IsOpen() || file_.Failed() || count < 0) return kWriteError;
  if (count == 0) return kOk;
  if (const Status status = WriteId3Tag(); status != kOk) return status;
  for (std::int64_t done = 0; done < count;) {
    const int n = static_cast<int>(std::min<std::int64_t>(count - done, framesPerCall_));
    if (const Status status = Append(EncodePiece(frames + done * channels_, n)); status != kOk)
      return status;
    done += n;
  }
  framesGiven_ += count;
  return markersStale_ ? RewriteId3Tag() : kOk;
}

SoundFileWriter::Status Mp3StreamWriter::Append(int made) {
  if (made < 0) {
    file_.Fail();
    return kWriteError;
  }
  return file_.Append(made_.data(), made) ? kOk : kWriteError;
}

// The info frame LAME held the first frame's place for, written over it; a stream into a pipe,
// which cannot come back, keeps the silent frame there, as a take cut short does.
SoundFileWriter::Status Mp3StreamWriter::WriteLameTag() {
  if (!file_.Rewritable()) return kOk;
  const std::size_t size = lame_get_lametag_frame(lame_, made_.data(), made_.size());
  if (size == 0) return kOk;
  if (size > made_.size()) return kWriteError;
  return file_.Rewrite(tagAt_, made_.data(), static_cast<std::int64_t>(size)) ? kOk : kWriteError;
}

SoundFileWriter::Status Mp3StreamWriter::Close() {
  if (!IsOpen()) return kOk;
  // The last frame is padded by LAME; after a failure nothing more is written.
  Status rest = kWriteError;
  if (!file_.Failed() && WriteId3Tag() == kOk) {
    rest = Append(lame_encode_flush(lame_, made_.data(), static_cast<int>(made_.size())));
    if (rest == kOk) rest = WriteLameTag();
    // The last chapter ends where the take does.
    if (rest == kOk && !markers_.empty()) rest = RewriteId3Tag();
  }
  CloseEncoder();
  const bool closed = file_.Close();
  return rest == kOk && closed ? kOk : kWriteError;
}

} // namespace corbelle::platform
