/*
 * Turns 16-bit PCM into an MP3 file by passing it through a codec stream, at most one second at a
 * time. Open prepares the stream and its buffers, takes the file and writes the tag; Write fills
 * source_, Convert appends what the codec returns, and Close flushes the codec. Source bytes the
 * codec leaves unused move to the front of source_, counted by pending_, and lead the next piece.
 * A failed conversion marks the file as failed, so Close then skips the flush and only releases
 * things.
 */
#include "platform/soundfile/Mp3StreamWriter.h"

#include "platform/acm/CodecFormats.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace corbelle::platform {

namespace {

// ID3v2 sizes keep the top bit of each byte clear.
void PutSyncSafe(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Seven bits to a byte, highest first: 300 becomes 0, 0, 2, 44.
  for (int shift = 21; shift >= 0; shift -= 7)
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0x7F));
}

void PutTextFrame(std::vector<std::uint8_t>& out, const char (&id)[5], const std::string& text) {
  if (text.empty()) return;
  out.insert(out.end(), id, id + 4);
  // The size counts the encoding byte with the text, so a 5-byte title gives 6.
  PutSyncSafe(out, static_cast<std::uint32_t>(text.size() + 1));
  out.insert(out.end(), {0, 0, 3}); // no flags; UTF-8
  out.insert(out.end(), text.begin(), text.end());
}

} // namespace

Mp3StreamWriter::~Mp3StreamWriter() { Close(); }

std::vector<std::uint8_t> Mp3StreamWriter::Id3Tag(const SoundFileTags& tags) {
  std::vector<std::uint8_t> frames;
  PutTextFrame(frames, "TIT2", tags.title);
  // ID3v2.4 timestamps are ISO 8601 to the second without a zone.
  PutTextFrame(frames, "TDRC", tags.date.substr(0, 19));
  PutTextFrame(frames, "TSSE", tags.encoder);
  std::vector<std::uint8_t> tag{'I', 'D', '3', 4, 0, 0};
  // Counts the frames alone, without the tag's own ten header bytes.
  PutSyncSafe(tag, static_cast<std::uint32_t>(frames.size()));
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

SoundFileWriter::Status Mp3StreamWriter::Open(std::unique_ptr<File> file,
                                              const SoundFileSetup& setup) {
  Close();
  // The stream opens before file_ takes the file, because IsOpen follows file_: a refused setup
  // leaves the writer closed.
  if (!file || setup.type != SoundFileType::Mp3 || !OpenStream(setup)) return kNotPossible;
  file_.Open(std::move(file));
  const auto tag = Id3Tag(setup.tags);
  return Append(tag.data(), static_cast<std::int64_t>(tag.size()));
}

bool Mp3StreamWriter::OpenStream(const SoundFileSetup& setup) {
  const auto source = WaveFormat::MakePcm(setup.rate, setup.channels, 16);
  const auto mp3 = CodecFormats::Record(
      {OutputCodec::Mp3, setup.rate, setup.channels, static_cast<std::uint32_t>(setup.setting)});
  std::uint64_t destinationBytes = 0;
  // One second of sound: 44100 Hz stereo gives 176400 bytes.
  source_.assign(source.avgBytesPerSec, 0);
  if (setup.setting <= 0 || acm_->Open(source, mp3, stream_) != kAcmOk ||
      stream_->Size(source_.size(), destinationBytes) != kAcmOk ||
      destinationBytes > std::numeric_limits<std::uint32_t>::max()) {
    stream_.reset();
    return false;
  }
  destination_.assign(destinationBytes, 0);
  frameBytes_ = source.blockAlign;
  pending_ = 0;
  header_ = {};
  // The header keeps pointers into both vectors, so neither may be resized until it is unprepared.
  header_.source = source_.data();
  header_.sourceLength = static_cast<std::uint32_t>(source_.size());
  header_.destination = destination_.data();
  header_.destinationLength = static_cast<std::uint32_t>(destination_.size());
  if (stream_->Prepare(header_) == kAcmOk) return true;
  stream_.reset();
  return false;
}

SoundFileWriter::Status Mp3StreamWriter::Write(const std::int16_t* frames, std::int64_t count) {
  if (!IsOpen() || file_.Failed() || count < 0) return kWriteError;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(frames);
  std::uint64_t left = static_cast<std::uint64_t>(count) * frameBytes_;
  // The stream takes a second at a time; what it leaves of an MP3 frame goes first next time.
  while (left > 0) {
    const auto piece =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(left, source_.size() - pending_));
    std::memcpy(source_.data() + pending_, bytes, piece);
    if (const Status status = Convert(pending_ + piece, kAcmConvertBlockAlign); status != kOk)
      return status;
    bytes += piece;
    left -= piece;
  }
  return kOk;
}

SoundFileWriter::Status Mp3StreamWriter::Convert(std::uint32_t bytes, unsigned flags) {
  header_.sourceLength = bytes;
  if (stream_->Convert(header_, flags) != kAcmOk) {
    file_.Fail();
    return kWriteError;
  }
  const std::uint32_t used = std::min(header_.sourceLengthUsed, bytes);
  // An MP3 frame of 1152 stereo samples takes 4608 bytes, so of 176400 bytes the codec may use
  // 175104 and leave 1296. They are moved with memmove because the two ranges can overlap.
  pending_ = bytes - used;
  if (pending_ > 0 && used > 0) std::memmove(source_.data(), source_.data() + used, pending_);
  return Append(destination_.data(),
                std::min(header_.destinationLengthUsed, header_.destinationLength));
}

SoundFileWriter::Status Mp3StreamWriter::Append(const void* data, std::int64_t count) {
  return file_.Append(data, count) ? kOk : kWriteError;
}

SoundFileWriter::Status Mp3StreamWriter::Close() {
  if (!IsOpen()) return kOk;
  // The last frame is padded by the codec; after a failure nothing more is written.
  const Status rest = file_.Failed() ? kWriteError : Convert(pending_, kAcmConvertEnd);
  // Convert changed this length; the header must be unprepared with the one it was prepared with.
  header_.sourceLength = static_cast<std::uint32_t>(source_.size());
  stream_->Unprepare(header_);
  stream_->Close();
  stream_.reset();
  // Closed last, since the flush above still appends to it.
  const bool closed = file_.Close();
  return rest == kOk && closed ? kOk : kWriteError;
}

} // namespace corbelle::platform
