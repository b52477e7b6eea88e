#include "platform/codecs/soundfile/SndfileWriter.h"

#include "platform/codecs/soundfile/FlacCueSheet.h"
#include "platform/codecs/soundfile/VorbisChannelOrder.h"

#include <algorithm>
#include <cstdio>

namespace corbelle::platform {

namespace {

// libFLAC's limit, and the Ogg Opus mapping's for channels it names.
constexpr std::uint16_t kMaxChannels = 8;
// Less room holds no chapter and its padding block.
constexpr std::size_t kLeastMarkerRoom = 64;
constexpr std::uint8_t kFlacComments = 4;
constexpr std::uint8_t kFlacPadding = 1;
constexpr std::uint8_t kFlacCueSheet = 5;
constexpr std::uint8_t kFlacLastBlock = 0x80;

void PutBlockHeader(std::vector<std::uint8_t>& out, std::uint8_t type, std::size_t length) {
  out.push_back(type);
  out.push_back(static_cast<std::uint8_t>(length >> 16));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.push_back(static_cast<std::uint8_t>(length));
}

// A page a second would leave the last second of a crashed take out of the file.
constexpr double kOggPageLatencyMs = 500;
// The longest Opus packet with its pre-skip: what the codec keeps before a packet is made.
constexpr std::int64_t kCodecBlockFrames = 4608;

struct SettingRange {
  double lowest, highest;
};

// What each type written through libsndfile needs: its format (a FLAC file's sample size goes
// by the setup's bits), the range of its setting, which
// libsndfile spreads linearly over its compression level (0 to 1), and how its stream hands out
// its bytes. A bit rate is a channel's, the highest at level 0, and is written constant.
struct Codec {
  SoundFileType type;
  int format;
  SettingRange settings;
  bool bitRate;
  // libFLAC's blocks, each held until a frame more comes, whose length STREAMINFO is told.
  bool flacBlocks;
  // Ogg pages, ended by time: libsndfile keeps a page latency for Opus only (its Vorbis pages end
  // by size, which is why OggVorbisWriter writes Vorbis).
  bool oggPages;
};

constexpr Codec kCodecs[] = {
    {SoundFileType::Flac, SF_FORMAT_FLAC, {0, 8}, false, true, false},
    {SoundFileType::Opus, SF_FORMAT_OGG | SF_FORMAT_OPUS, {6, 256}, true, false, true},
};

const Codec* CodecOf(SoundFileType type) {
  for (const auto& codec : kCodecs)
    if (codec.type == type) return &codec;
  return nullptr;
}

// libsndfile's format of the file: FLAC of 16 or 24 bits; 0 for a depth FLAC has no room for.
int FormatOf(const Codec& codec, const SoundFileSetup& setup) {
  if (!codec.flacBlocks) return codec.format;
  if (setup.bits != 16 && setup.bits != 24) return 0;
  return codec.format | (setup.bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
}

// Where value lies in the range, 0 at its lowest (at its highest where falling); below 0 outside
// it.
double Spread(double value, SettingRange range, bool falling) {
  if (value < range.lowest || value > range.highest) return -1;
  return (falling ? range.highest - value : value - range.lowest) / (range.highest - range.lowest);
}

// libFLAC's block at a level (its presets: 1152 frames at levels 0 to 2, 4096 above). libsndfile
// hands every write to libFLAC at once, which encodes a block as soon as it holds one frame more,
// keeping that one: after n frames (n > 0) the last (n - 1) % block + 1 are not in the file.
std::int64_t FlacBlockFrames(const Codec& codec, const SoundFileSetup& setup) {
  if (!codec.flacBlocks) return 0;
  return setup.setting <= 2 ? 1152 : 4096;
}

// An Ogg page goes out once it holds the latency's frames; FLAC frames as each block is full.
std::int64_t HeldAtMost(const Codec& codec, const SoundFileSetup& setup) {
  if (codec.flacBlocks) return FlacBlockFrames(codec, setup);
  if (!codec.oggPages) return 0;
  return static_cast<std::int64_t>(setup.rate * kOggPageLatencyMs / 1000) + kCodecBlockFrames;
}

// An Opus file's channels in the Vorbis order, into a copy; FLAC's are WAV's own.
template <class Sample>
const Sample* InFileOrder(const Sample* frames, std::int64_t count, const SoundFileSetup& setup,
                          std::vector<Sample>& copy) {
  if (setup.type != SoundFileType::Opus || setup.channels < 3 || count <= 0) return frames;
  const auto order = VorbisChannelOrder::Of(setup.channels);
  copy.resize(static_cast<std::size_t>(count) * setup.channels);
  for (std::int64_t i = 0; i < count; ++i)
    for (std::uint16_t c = 0; c < setup.channels; ++c)
      copy[i * setup.channels + c] = frames[i * setup.channels + order[c]];
  return copy.data();
}

} // namespace

SndfileWriter::~SndfileWriter() { Close(); }

std::vector<SoundFileType> SndfileWriter::Types() {
  std::vector<SoundFileType> types;
  for (const auto& codec : kCodecs)
    types.push_back(codec.type);
  return types;
}

double SndfileWriter::CompressionLevel(const SoundFileSetup& setup) {
  const Codec* codec = CodecOf(setup.type);
  if (codec == nullptr) return -1;
  const double channels = codec->bitRate ? setup.channels : 1;
  return Spread(setup.setting,
                {codec->settings.lowest * channels, codec->settings.highest * channels},
                codec->bitRate);
}

SoundFileWriter::Status SndfileWriter::Open(std::unique_ptr<File> file,
                                            const SoundFileSetup& setup) {
  Close();
  if (!file || setup.channels < 1 || setup.channels > kMaxChannels || CompressionLevel(setup) < 0 ||
      FormatOf(*CodecOf(setup.type), setup) == 0)
    return kNotPossible;
  file_ = std::move(file);
  bytes_ = 0;
  failed_ = false;
  error_.clear();
  const Codec& codec = *CodecOf(setup.type);
  held_ = HeldAtMost(codec, setup);
  flacBlock_ = FlacBlockFrames(codec, setup);
  given_ = 0;
  setup_ = setup;
  length_ = {};
  announced_ = 0;
  nextBlockAt_ = 4; // after "fLaC"
  blocksEnded_ = false;
  commentsAt_ = -1;
  comments_.reset();
  oggComments_.reset();
  head_.clear();
  markers_.clear();
  commentsStale_ = false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(setup.rate);
  info.channels = setup.channels;
  info.format = FormatOf(codec, setup);
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &WriteBytes, &Tell};
  sound_ = sf_open_virtual(&io, SFM_WRITE, &info, this);
  if (sound_ == nullptr || !Configure(setup)) {
    const bool wrote = failed_;
    Drop();
    return wrote ? kWriteError : kNotPossible;
  }
  return kOk;
}

// Tags and settings must all be set before the first frame, which writes the stream's headers.
bool SndfileWriter::Configure(const SoundFileSetup& setup) {
  sf_set_string(sound_, SF_STR_TITLE, setup.tags.title.c_str());
  sf_set_string(sound_, SF_STR_DATE, setup.tags.date.c_str());
  sf_set_string(sound_, SF_STR_SOFTWARE, setup.tags.encoder.c_str());
  const Codec& codec = *CodecOf(setup.type);
  // What stands in the room until the block is first rewritten: a comment of spaces.
  // libsndfile writes an Opus file's comment twice, as COMMENT and as DESCRIPTION.
  const std::size_t room = codec.oggPages ? setup.markerRoom / 2 : setup.markerRoom;
  const bool keepsMarkers = file_->Rewritable() && (flacBlock_ != 0 || codec.oggPages);
  roomFiller_.assign(keepsMarkers && room >= kLeastMarkerRoom ? room : 0, ' ');
  if (!roomFiller_.empty()) sf_set_string(sound_, SF_STR_COMMENT, roomFiller_.c_str());
  if (codec.bitRate) {
    // The bit rate chosen is the one written; libsndfile answers this command with 0 either way.
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(sound_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  }
  // Floats past full scale into a FLAC file's integers are clipped, not wrapped round.
  if (codec.flacBlocks) sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  double level = CompressionLevel(setup);
  if (sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE) return false;
  if (codec.oggPages) {
    double latency = kOggPageLatencyMs;
    sf_command(sound_, SFC_SET_OGG_PAGE_LATENCY_MS, &latency, sizeof latency);
  }
  return true;
}

SoundFileWriter::Status SndfileWriter::Write(const std::int16_t* frames, std::int64_t count) {
  if (sound_ == nullptr || failed_) return kWriteError;
  return Wrote(sf_writef_short(sound_, InFileOrder(frames, count, setup_, shorts_), count), count);
}

SoundFileWriter::Status SndfileWriter::Write(const std::int32_t* frames, std::int64_t count) {
  if (sound_ == nullptr || failed_) return kWriteError;
  if (flacBlock_ == 0) return kNotPossible;
  // libsndfile's integers are at a full scale of 2^31, the file's bits at their top: a shift
  // it undoes exactly.
  const auto values = static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) * setup_.channels;
  scaled_.resize(values);
  const int shift = 32 - setup_.bits;
  for (std::size_t i = 0; i < values; ++i)
    scaled_[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(frames[i]) << shift);
  return Wrote(sf_writef_int(sound_, scaled_.data(), count), count);
}

// libsndfile hands Opus its floats as they are; FLAC's it converts, clipped (see Configure).
SoundFileWriter::Status SndfileWriter::Write(const float* frames, std::int64_t count) {
  if (sound_ == nullptr || failed_) return kWriteError;
  return Wrote(sf_writef_float(sound_, InFileOrder(frames, count, setup_, floats_), count), count);
}

SoundFileWriter::Status SndfileWriter::Wrote(sf_count_t written, std::int64_t count) {
  given_ += std::max<sf_count_t>(written, 0);
  if (written != count || failed_) return kWriteError;
  // Readers that find a length read up to it, so it follows each frame written, as the
  // frames would be read without one.
  if (CountsFlacLength() && length_.WholeSamples() > announced_) AnnounceLength();
  if (commentsStale_) RewriteComments();
  return failed_ ? kWriteError : kOk;
}

void SndfileWriter::AddMarker(const Marker& marker) {
  if (roomFiller_.empty()) return;
  markers_.push_back(marker);
  commentsStale_ = true;
}

void SndfileWriter::FindComments(const std::uint8_t* data, std::int64_t count, std::int64_t at) {
  if (flacBlock_ != 0)
    FindFlacComments(data, count, at);
  else
    FindOggComments(data, count, at);
}

// The Opus stream's first pages as they are written: its head alone on the first, its comments
// on the second.
void SndfileWriter::FindOggComments(const std::uint8_t* data, std::int64_t count, std::int64_t at) {
  constexpr std::size_t kPagesLookedAt = 2 * 65536;
  if (count <= 0 || at != static_cast<std::int64_t>(head_.size()) ||
      head_.size() > kPagesLookedAt) {
    blocksEnded_ = true;
    return;
  }
  head_.insert(head_.end(), data, data + count);
  const auto first = OggCommentPage::PageLength(head_);
  if (!first) return;
  const auto rest = std::span<const std::uint8_t>(head_).subspan(*first);
  if (!OggCommentPage::PageLength(rest)) return;
  oggComments_ = OggCommentPage::Read(rest, *first, "OpusTags", false);
  if (oggComments_) {
    comments_ = oggComments_->Comments();
    comments_->DropValue(roomFiller_);
    commentsStale_ = true;
  }
  blocksEnded_ = true;
  head_.clear();
}

// libFLAC writes each metadata block whole, header first, before the first frame.
void SndfileWriter::FindFlacComments(const std::uint8_t* data, std::int64_t count,
                                     std::int64_t at) {
  while (!blocksEnded_ && nextBlockAt_ >= at && nextBlockAt_ + 4 <= at + count) {
    const std::uint8_t* header = data + (nextBlockAt_ - at);
    const std::int64_t length = (header[1] << 16) | (header[2] << 8) | header[3];
    blocksEnded_ = (header[0] & kFlacLastBlock) != 0;
    // Only a last block can grow into padding after it.
    if ((header[0] & 0x7F) == kFlacComments && blocksEnded_ &&
        nextBlockAt_ + 4 + length <= at + count) {
      comments_ = VorbisComments::Parse(std::span<const std::uint8_t>(header + 4, length));
      if (comments_) comments_->DropValue(roomFiller_);
      commentsAt_ = nextBlockAt_;
      commentsLength_ = length;
      commentsStale_ = comments_.has_value();
    }
    nextBlockAt_ += 4 + length;
  }
}

// The comments with the markers as chapters, written over those in the file; the stream goes on
// at its end.
void SndfileWriter::RewriteComments() {
  commentsStale_ = false;
  if (!comments_) return;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::int64_t at = 0;
  VorbisComments list = *comments_;
  if (oggComments_) {
    list.AddChapters(markers_, setup_.rate, oggComments_->Room());
    bytes = oggComments_->With(list);
    at = static_cast<std::int64_t>(oggComments_->At());
  } else if (commentsAt_ >= 0 && commentsLength_ >= 4) {
    const std::size_t chapters =
        list.AddChapters(markers_, setup_.rate, static_cast<std::size_t>(commentsLength_) - 4);
    bytes = FlacCommentBlocks(list, chapters);
    at = commentsAt_;
  }
  if (!bytes) return;
  const std::int64_t end = file_->Position();
  const auto length = static_cast<std::int64_t>(bytes->size());
  if (file_->Seek(at, File::Origin::Begin) == at) file_->Write(bytes->data(), length);
  if (file_->Seek(end, File::Origin::Begin) != end) failed_ = true;
}

// At 44.1 kHz the markers' CUESHEET where the room allows, then the comment block and a PADDING
// block in the rest of the room, the length of the block as it was; nothing when the comments
// take more. The chapters come first in the room, the sheet holding those they took: readers
// that know both (ffprobe) number the sheet's tracks as the chapters and take the chapters'
// times and names over the tracks'.
std::optional<std::vector<std::uint8_t>>
SndfileWriter::FlacCommentBlocks(const VorbisComments& list, std::size_t chapters) const {
  const auto body = list.Serialize();
  const auto room = static_cast<std::size_t>(commentsLength_) + 4;
  if (body.size() + 8 > room) return {};
  const auto taken = std::span<const Marker>(markers_).first(std::min(chapters, markers_.size()));
  const auto sheet = FlacCueSheet::Body(taken, setup_.rate, given_);
  std::vector<std::uint8_t> blocks;
  if (sheet && sheet->size() + 4 + body.size() + 8 <= room) {
    PutBlockHeader(blocks, kFlacCueSheet, sheet->size());
    blocks.insert(blocks.end(), sheet->begin(), sheet->end());
  }
  PutBlockHeader(blocks, kFlacComments, body.size());
  blocks.insert(blocks.end(), body.begin(), body.end());
  PutBlockHeader(blocks, kFlacPadding | kFlacLastBlock, room - blocks.size() - 4);
  blocks.resize(room, 0);
  return blocks;
}

bool SndfileWriter::CountsFlacLength() const { return flacBlock_ != 0 && file_->Rewritable(); }

// Writes the length of the whole frames into STREAMINFO, behind libFLAC's back: the position it
// writes at next is put back.
void SndfileWriter::AnnounceLength() {
  const std::int64_t end = file_->Position();
  const auto field = FlacStreamLength::LengthField(setup_.rate, setup_.channels, setup_.bits,
                                                   length_.WholeSamples());
  const auto length = static_cast<std::int64_t>(field.size());
  if (end >= FlacStreamLength::kLengthFieldAt + length &&
      file_->Seek(FlacStreamLength::kLengthFieldAt, File::Origin::Begin) ==
          FlacStreamLength::kLengthFieldAt &&
      file_->Write(field.data(), length) == length)
    announced_ = length_.WholeSamples();
  // Anything else written anywhere but at the end would overwrite the stream.
  if (file_->Seek(end, File::Origin::Begin) != end) failed_ = true;
}

// A frame the disk took only part of is cut off, and STREAMINFO, which libFLAC leaves as it was
// after a failed write, says the length of the frames before it.
void SndfileWriter::EndInWholeFrames() {
  if (!file_->Truncate(length_.WholeBytes())) return;
  bytes_ = static_cast<std::uint64_t>(length_.WholeBytes());
  file_->Seek(0, File::Origin::End);
  AnnounceLength();
}

void SndfileWriter::SetDate(const std::string& date) {
  if (sound_ != nullptr && given_ == 0) sf_set_string(sound_, SF_STR_DATE, date.c_str());
}

std::optional<std::int64_t> SndfileWriter::FramesHeld() const {
  if (flacBlock_ == 0) return std::nullopt;
  return given_ == 0 ? 0 : (given_ - 1) % flacBlock_ + 1;
}

SoundFileWriter::Status SndfileWriter::Close() {
  if (sound_ == nullptr) return kOk;
  const bool closed = sf_close(sound_) == 0;
  sound_ = nullptr;
  if (failed_ && CountsFlacLength()) EndInWholeFrames();
  // The cue sheet's lead-out is the stream's end.
  if (flacBlock_ != 0 && !markers_.empty()) commentsStale_ = true;
  if (commentsStale_) RewriteComments();
  const bool fileClosed = file_->Close();
  file_.reset();
  return closed && fileClosed && !failed_ ? kOk : kWriteError;
}

void SndfileWriter::Drop() {
  if (sound_ != nullptr) sf_close(sound_);
  sound_ = nullptr;
  if (file_) file_->Close();
  file_.reset();
}

sf_count_t SndfileWriter::Length(void* self) {
  return static_cast<SndfileWriter*>(self)->file_->Size();
}

sf_count_t SndfileWriter::Seek(sf_count_t offset, int whence, void* self) {
  const auto origin = whence == SEEK_SET   ? File::Origin::Begin
                      : whence == SEEK_CUR ? File::Origin::Current
                                           : File::Origin::End;
  return static_cast<SndfileWriter*>(self)->file_->Seek(offset, origin);
}

// Nothing is read back from a file being written.
sf_count_t SndfileWriter::Read(void*, sf_count_t, void*) { return 0; }

sf_count_t SndfileWriter::WriteBytes(const void* data, sf_count_t count, void* self) {
  auto& writer = *static_cast<SndfileWriter*>(self);
  const std::int64_t at = writer.file_->Position();
  const std::int64_t written = writer.file_->Write(data, count);
  if (written != count && !writer.failed_) writer.error_ = writer.file_->Error();
  if (written != count) writer.failed_ = true;
  writer.length_.Wrote(static_cast<const std::uint8_t*>(data), count, at, written == count);
  if (!writer.roomFiller_.empty() && !writer.blocksEnded_)
    writer.FindComments(static_cast<const std::uint8_t*>(data), written, at);
  writer.bytes_ = std::max<std::uint64_t>(
      writer.bytes_,
      static_cast<std::uint64_t>(std::max<std::int64_t>(writer.file_->Position(), 0)));
  return std::max<std::int64_t>(written, 0);
}

sf_count_t SndfileWriter::Tell(void* self) {
  return static_cast<SndfileWriter*>(self)->file_->Position();
}

} // namespace corbelle::platform
