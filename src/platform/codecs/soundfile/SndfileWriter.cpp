#include "platform/codecs/soundfile/SndfileWriter.h"

#include <algorithm>
#include <cstdio>

namespace corbelle::platform {

namespace {

// A page a second would leave the last second of a crashed take out of the file.
constexpr double kOggPageLatencyMs = 500;
// The longest Opus packet with its pre-skip: what the codec keeps before a packet is made.
constexpr std::int64_t kCodecBlockFrames = 4608;

struct BitRateRange {
  double lowest, highest;
};

// libsndfile spreads its compression level linearly from the highest bit rate (0) to the lowest
// (1), for Opus over 6 to 256 kbit/s a channel.
double Spread(double value, BitRateRange range) {
  if (value < range.lowest || value > range.highest) return -1;
  return (range.highest - value) / (range.highest - range.lowest);
}

int Major(SoundFileType type) {
  switch (type) {
  case SoundFileType::Flac:
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  case SoundFileType::Opus:
    return SF_FORMAT_OGG | SF_FORMAT_OPUS;
  case SoundFileType::Vorbis: // OggVorbisWriter's, whose pages end by time
  case SoundFileType::Mp3:    // Mp3StreamWriter's, from LAME itself
    break;
  }
  return 0;
}

// libFLAC's block at a level (its presets: 1152 frames at levels 0 to 2, 4096 above). libsndfile
// hands every write to libFLAC at once, which encodes a block as soon as it holds one frame more,
// keeping that one: after n frames (n > 0) the last (n - 1) % block + 1 are not in the file.
std::int64_t FlacBlockFrames(const SoundFileSetup& setup) {
  if (setup.type != SoundFileType::Flac) return 0;
  return setup.setting <= 2 ? 1152 : 4096;
}

// An Opus page goes out once it holds the latency's frames; FLAC frames as each block is full.
std::int64_t HeldAtMost(const SoundFileSetup& setup) {
  if (setup.type == SoundFileType::Flac) return FlacBlockFrames(setup);
  return static_cast<std::int64_t>(setup.rate * kOggPageLatencyMs / 1000) + kCodecBlockFrames;
}

} // namespace

SndfileWriter::~SndfileWriter() { Close(); }

double SndfileWriter::CompressionLevel(const SoundFileSetup& setup) {
  const double channels = setup.channels;
  switch (setup.type) {
  case SoundFileType::Flac:
    return Spread(setup.setting, {0, 8}) < 0 ? -1 : setup.setting / 8.0;
  case SoundFileType::Opus:
    return Spread(setup.setting, {6 * channels, 256 * channels});
  case SoundFileType::Vorbis:
  case SoundFileType::Mp3:
    break;
  }
  return -1;
}

SoundFileWriter::Status SndfileWriter::Open(std::unique_ptr<File> file,
                                            const SoundFileSetup& setup) {
  Close();
  if (!file || setup.channels < 1 || setup.channels > 2 || CompressionLevel(setup) < 0)
    return kNotPossible;
  file_ = std::move(file);
  bytes_ = 0;
  failed_ = false;
  error_.clear();
  held_ = HeldAtMost(setup);
  flacBlock_ = FlacBlockFrames(setup);
  given_ = 0;
  setup_ = setup;
  length_ = {};
  announced_ = 0;
  SF_INFO info{};
  info.samplerate = static_cast<int>(setup.rate);
  info.channels = setup.channels;
  info.format = Major(setup.type);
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
  if (setup.type == SoundFileType::Opus) {
    // The bit rate chosen is the one written; libsndfile answers this command with 0 either way.
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(sound_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  }
  double level = CompressionLevel(setup);
  if (sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE) return false;
  if (setup.type == SoundFileType::Opus) {
    // libsndfile keeps a page latency for Opus only; its Vorbis pages end by size.
    double latency = kOggPageLatencyMs;
    sf_command(sound_, SFC_SET_OGG_PAGE_LATENCY_MS, &latency, sizeof latency);
  }
  return true;
}

SoundFileWriter::Status SndfileWriter::Write(const std::int16_t* frames, std::int64_t count) {
  if (sound_ == nullptr || failed_) return kWriteError;
  const sf_count_t written = sf_writef_short(sound_, frames, count);
  given_ += std::max<sf_count_t>(written, 0);
  if (written != count || failed_) return kWriteError;
  // Readers that find a length read up to it, so it follows each frame written, as the
  // frames would be read without one.
  if (CountsFlacLength() && length_.WholeSamples() > announced_) AnnounceLength();
  return kOk;
}

bool SndfileWriter::CountsFlacLength() const {
  return setup_.type == SoundFileType::Flac && file_->Rewritable();
}

// Writes the length of the whole frames into STREAMINFO, behind libFLAC's back: the position it
// writes at next is put back.
void SndfileWriter::AnnounceLength() {
  const std::int64_t end = file_->Position();
  const auto field =
      FlacStreamLength::LengthField(setup_.rate, setup_.channels, 16, length_.WholeSamples());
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
  writer.bytes_ = std::max<std::uint64_t>(
      writer.bytes_,
      static_cast<std::uint64_t>(std::max<std::int64_t>(writer.file_->Position(), 0)));
  return std::max<std::int64_t>(written, 0);
}

sf_count_t SndfileWriter::Tell(void* self) {
  return static_cast<SndfileWriter*>(self)->file_->Position();
}

} // namespace corbelle::platform
