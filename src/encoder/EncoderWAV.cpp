#include "encoder/EncoderWAV.h"

#include "common/RaisedError.h"
#include "common/Rounding.h"
#include "common/WavSampleRecord.h"
#include "encoder/FormatFollower.h"
#include "encoder/WavMarkerChunks.h"
#include "platform/codecs/acm/FormatDescription.h"
#include "platform/system/file/InPlaceReplacement.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace corbelle {

namespace {

constexpr std::size_t kFormatBufferSize = 131072;
// "RIFF", its size, "WAVE", "fmt ", its size, "data", its size.
constexpr std::int64_t kRiffFixedBytes = 28;

// The array holds four letters and the closing NUL, which is not written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

// Header sizes are unsigned 32-bit; the size limit keeps them in range, a failed disk may not.
void Put32(std::vector<std::uint8_t>& out, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
  // Lowest byte first, as RIFF numbers are stored: 44100 (0xAC44) becomes 44 AC 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

} // namespace

EncoderWAV::EncoderWAV(std::shared_ptr<platform::FileSystem> files,
                       std::shared_ptr<platform::Acm> acm)
    : EncoderWAV(std::move(files), std::move(acm), nullptr) {}

EncoderWAV::EncoderWAV(std::shared_ptr<platform::FileSystem> files,
                       std::shared_ptr<platform::Acm> acm,
                       std::shared_ptr<platform::FormatChooser> chooser)
    : files_(std::move(files)), acm_(std::move(acm)), chooser_(std::move(chooser)),
      btFormat_(kFormatBufferSize, 0) {
  // Gives OpenStream a format to parse even if none is ever chosen, and agrees with the initial
  // value of madeFor_.
  const auto pcm = WaveFormat::MakePcm(44100, 2, 16).Serialize();
  SetFormat(pcm.data(), static_cast<std::int32_t>(pcm.size()), "44.1 kHz 16 Bit Stereo", "PCM");
}

// The result is lost here, so a caller who needs to know whether the file is complete has to close
// it first.
EncoderWAV::~EncoderWAV() { Encoder_EncoderClose(); }

std::int32_t EncoderWAV::Encoder_EncoderInit(const WaveFormat& input, const std::string& name) {
  return Open(input, name, nullptr);
}

std::int32_t EncoderWAV::Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                               std::unique_ptr<platform::File> file) {
  return Open(input, name, std::move(file));
}

std::optional<SampleFormat> EncoderWAV::BlockFormat(const WaveFormat& input) {
  if (input.samplesPerSec < 1 || input.channels < 1) return std::nullopt;
  const auto format = SampleFormatOf(input);
  if (format == SampleFormat::S16 || format == SampleFormat::F32) return format;
  return std::nullopt;
}

EncoderWAV::StreamPlan EncoderWAV::Plan(const WaveFormat& input, const WaveFormat& output) {
  const auto sample = WavSampleRecord::Of(output);
  if (sample && output.samplesPerSec == input.samplesPerSec && output.channels == input.channels) {
    const auto plain = WavSampleRecord::Plain(*sample, input.samplesPerSec, input.channels);
    return {plain, plain, *sample};
  }
  // The codecs, and PCM at another rate or channel count, are made from 16-bit PCM.
  return {WaveFormat::MakePcm(input.samplesPerSec, input.channels, 16), output, SampleFormat::S16};
}

std::int32_t EncoderWAV::Open(const WaveFormat& input, const std::string& name,
                              std::unique_ptr<platform::File> given) {
  Encoder_EncoderClose();
  const auto blocks = BlockFormat(input);
  const auto output = OutputFormat();
  if (!blocks || !output) return ENC_INITFAILED;
  // One second of capture is the stream's source buffer, whose lengths are 32-bit.
  if (std::uint64_t{4} * input.channels * input.samplesPerSec >
      static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return ENC_INITFAILED;
  lastReason_.clear();
  wfxIn_ = input;
  const StreamPlan plan = Plan(input, *output);
  streamIn_ = plan.source;
  // A take of float blocks never told its depth is as deep as they are.
  depth_.emplace(*blocks, plan.depth, captured_.value_or(*blocks));
  if (OpenStream(plan.destination) != ENC_OK) return ENC_INITFAILED;
  pending_ = 0;

  return OpenFile(name, std::move(given));
}

// Begins the file with its header; on a failure the stream is released too.
std::int32_t EncoderWAV::OpenFile(const std::string& name, std::unique_ptr<platform::File> given) {
  std::string reason;
  fileName_ = name;
  output_ = given ? std::make_unique<platform::InPlaceReplacement>(std::move(given), name)
                  : files_->Replace(name, reason);
  if (output_) file_ = output_->TakeFile();
  if (!file_) {
    lastReason_ = reason;
    output_.reset();
    ReleaseStream();
    return ENC_NOFILE;
  }
  fileBytes_ = 0;
  sinceRefresh_ = 0;
  announced_ = false;
  markers_.clear();
  markersWritten_ = false;
  if (!writeHeader_) return ENC_OK;
  // A header of no audio, so the file reads as a WAV file from its first byte; its sizes follow
  // the audio. A disk that takes not even that gets no file.
  if (!(file_->Rewritable() ? WriteWavHeader(HeaderBytes()) : WriteStreamHeader())) {
    lastReason_ = file_->Error();
    ReleaseStream();
    file_.reset();
    output_.reset(); // the name as it was
    return ENC_WRITEERROR;
  }
  fileBytes_ = static_cast<std::uint64_t>(HeaderBytes());
  return ENC_OK;
}

std::int32_t EncoderWAV::OpenStream(const WaveFormat& destination) {
  if (acm_->Open(streamIn_, destination, stream_) != platform::kAcmOk) {
    stream_.reset();
    return ENC_INITFAILED;
  }
  lngSrcSize_ = streamIn_.avgBytesPerSec;
  std::uint64_t destinationSize = 0;
  if (stream_->Size(lngSrcSize_, destinationSize) != platform::kAcmOk ||
      destinationSize > std::numeric_limits<std::uint32_t>::max()) {
    stream_->Close();
    stream_.reset();
    return ENC_INITFAILED;
  }
  lngDstSize_ = static_cast<std::uint32_t>(destinationSize);
  outputAlign_ = std::max<std::uint16_t>(destination.blockAlign, 1);
  btSrc_.assign(lngSrcSize_, 0);
  btDst_.assign(lngDstSize_, 0);
  hdrStream_ = {};
  hdrStream_.source = btSrc_.data();
  hdrStream_.sourceLength = lngSrcSize_;
  hdrStream_.destination = btDst_.data();
  hdrStream_.destinationLength = lngDstSize_;
  if (stream_->Prepare(hdrStream_) != platform::kAcmOk) {
    stream_->Close();
    stream_.reset();
    return ENC_INITFAILED;
  }
  return ENC_OK;
}

void EncoderWAV::ReleaseStream() {
  // ConvertPiece leaves the length of its last piece here, while ACM expects the header back with
  // the length it was prepared with.
  hdrStream_.sourceLength = lngSrcSize_;
  stream_->Unprepare(hdrStream_);
  stream_->Close();
  stream_.reset();
}

// Where the audio starts: a record of 18 bytes gives 18 + 0 + 28 = 46, one of 19 gives 19 + 1 + 28
// = 48. The open reserves this much and the close fills it, so both must get the same answer.
std::int64_t EncoderWAV::HeaderBytes() const {
  // An fmt chunk of odd length is followed by a pad byte, as every RIFF chunk is.
  return lngFormatLen_ + (lngFormatLen_ & 1) + kRiffFixedBytes;
}

std::int32_t EncoderWAV::Encoder_Encode(const void* data, std::int32_t input, std::int32_t& used) {
  used = 0;
  if (!IsOpen() || input < 0 || (input > 0 && data == nullptr)) return ENC_CONVERTFAILED;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::int32_t length = input;
  if (!depth_->Identity()) {
    depth_->Convert({bytes, static_cast<std::size_t>(input)}, converted_);
    bytes = converted_.data();
    length = static_cast<std::int32_t>(converted_.size());
  }
  if (const std::int32_t limit = LimitPassed(static_cast<std::uint64_t>(length)); limit != ENC_OK)
    return limit;
  std::int32_t taken = 0;
  // A block longer than the source buffer goes through in pieces; each piece starts with what
  // the previous conversion left unconsumed.
  do {
    const auto fresh =
        static_cast<std::uint32_t>(std::min<std::int64_t>(length - taken, lngSrcSize_ - pending_));
    if (fresh > 0) std::memcpy(btSrc_.data() + pending_, bytes + taken, fresh);
    const std::int32_t result = ConvertPiece(fresh);
    if (result == ENC_WRITEERROR) taken += static_cast<std::int32_t>(fresh);
    if (result != ENC_OK) {
      used = InputBytes(taken);
      return result;
    }
    taken += static_cast<std::int32_t>(fresh);
  } while (taken < length);
  used = InputBytes(taken);
  if (taken == 0) return ENC_OK;
  sinceRefresh_ += static_cast<std::uint64_t>(used);
  // The first block is announced at once, so a take ended by a crash in its first second reads
  // as what it holds; then about once a second. A file with markers has them after its audio,
  // which the next block writes over: they are written again after every block, with the sizes
  // that lead to them, so a crash keeps them.
  if (announced_ && sinceRefresh_ < wfxIn_.avgBytesPerSec && markers_.empty()) return ENC_OK;
  announced_ = true;
  sinceRefresh_ = 0;
  if (const std::int32_t refreshed = RefreshHeader(); refreshed != ENC_OK) return refreshed;
  // The first block, with the header that announces it, puts the file in the name's place.
  return output_->Commit(lastReason_) ? ENC_OK : ENC_WRITEERROR;
}

std::int32_t EncoderWAV::RefreshHeader() {
  if (!writeHeader_ || !file_->Rewritable()) return ENC_OK;
  // The sizes cover only whole writes, so the audio they announce is all in the file.
  const std::int64_t end = file_->Position();
  const std::int64_t tail = WriteMarkers(end);
  WriteWavHeader(static_cast<std::int64_t>(fileBytes_), tail);
  // Audio written anywhere but at the end would overwrite the recording.
  return end >= 0 && file_->Seek(end, platform::File::Origin::Begin) == end ? ENC_OK
                                                                            : ENC_WRITEERROR;
}

std::int32_t EncoderWAV::InputBytes(std::int32_t streamBytes) const {
  if (depth_->Identity()) return streamBytes;
  return static_cast<std::int32_t>(depth_->InputBytes(static_cast<std::size_t>(streamBytes)));
}

std::uint64_t EncoderWAV::SmallestFile(const std::string& /*name*/, const WaveFormat& blocks,
                                       std::uint64_t blockBytes) const {
  const auto output = OutputFormat();
  const auto from = BlockFormat(blocks);
  if (!output || !from || output->avgBytesPerSec == 0) return 0;
  const StreamPlan plan = Plan(blocks, *output);
  const WaveFormat& input = plan.source;
  blockBytes = blockBytes / InfoOf(*from).bytes * (input.bitsPerSample / 8u);
  std::unique_ptr<platform::AcmStream> stream;
  if (acm_->Open(input, plan.destination, stream) != platform::kAcmOk) return 0;
  // What a file after a split may begin with from the last: less than one output block's input
  // (nothing for PCM, whose blocks are single frames).
  const std::uint64_t blockInput =
      (std::uint64_t{output->blockAlign} * input.avgBytesPerSec + output->avgBytesPerSec - 1) /
      output->avgBytesPerSec;
  const std::uint64_t carried = blockInput > input.blockAlign ? blockInput - input.blockAlign : 0;
  std::uint64_t estimate = 0;
  const bool sized = stream->Size(blockBytes + carried, estimate) == platform::kAcmOk;
  stream->Close();
  return sized ? static_cast<std::uint64_t>(HeaderBytes()) + estimate : 0;
}

// The take's part limit and the file type's own are told apart: a take may go on past the one
// and not the other.
std::int32_t EncoderWAV::LimitPassed(std::uint64_t sourceBytes) {
  // The stream's own bound on its output covers the remainder it will hand out at the close.
  const std::uint64_t source = pending_ + sourceBytes;
  std::uint64_t estimate = 0;
  if (stream_->Size(source, estimate) != platform::kAcmOk)
    estimate = (source + lngSrcSize_ - 1) / lngSrcSize_ * lngDstSize_;
  const std::uint64_t size = fileBytes_ + estimate;
  if (size <= Limit()) return ENC_OK;
  return partLimit_ > 0 && partLimit_ <= sizeLimit_ ? ENC_PARTLIMIT : ENC_SIZELIMIT;
}

// Converts the pending bytes together with the fresh ones just copied behind them. The block-align
// flag makes the codec take whole blocks only; what it leaves becomes the new pending_.
std::int32_t EncoderWAV::ConvertPiece(std::uint32_t freshBytes) {
  hdrStream_.sourceLength = pending_ + freshBytes;
  const platform::AcmStatus status = stream_->Convert(hdrStream_, platform::kAcmConvertBlockAlign);
  // Capped at the length handed in, so the subtraction for the rest cannot wrap below zero.
  const std::uint32_t consumed = std::min(hdrStream_.sourceLengthUsed, hdrStream_.sourceLength);
  // A full buffer that yields nothing would never drain.
  if (status != platform::kAcmOk || (consumed == 0 && hdrStream_.sourceLength == lngSrcSize_))
    return ENC_CONVERTFAILED;
  const std::uint32_t rest = hdrStream_.sourceLength - consumed;
  // Of 1000 bytes with 960 consumed, the last 40 move to the front. The two ranges may overlap,
  // hence memmove; with nothing consumed the rest is already in place.
  if (rest > 0 && consumed > 0) std::memmove(btSrc_.data(), btSrc_.data() + consumed, rest);
  pending_ = rest;
  return WriteOutput(std::min(hdrStream_.destinationLengthUsed, lngDstSize_));
}

std::int32_t EncoderWAV::WriteOutput(std::uint32_t count) {
  if (count == 0) return ENC_OK;
  const std::int64_t written = file_->Write(btDst_.data(), count);
  // The part of a short write that reached the disk counts too, while a negative result adds
  // nothing.
  if (written > 0) fileBytes_ += static_cast<std::uint64_t>(written);
  if (written == count) return ENC_OK;
  lastReason_ = file_->Error();
  return ENC_WRITEERROR;
}

std::int32_t EncoderWAV::Encoder_EncoderClose() {
  if (!IsOpen()) return ENC_NOFILE;
  // Each step runs whatever the one before it did, so the file keeps what it can; the first
  // failure is what the caller hears of.
  const std::int32_t flushed = Flush();
  // Has to follow Flush, which still writes to the file that is closed here.
  const std::int32_t finished = FinishFile();
  ReleaseStream();
  return flushed != ENC_OK ? flushed : finished;
}

// Does not flush, since ending the conversion would break the stream's run across the two files.
// If the new file fails, OpenFile has already released the stream. If only the old one failed, its
// error is returned although the new file is open, so IsOpen tells the two cases apart.
std::int32_t EncoderWAV::Encoder_ContinueIn(const std::string& name) {
  if (!IsOpen()) return ENC_NOFILE;
  const std::int32_t finished = FinishFile();
  const std::int32_t opened = OpenFile(name);
  return opened != ENC_OK ? opened : finished;
}

std::int32_t EncoderWAV::FinishFile() {
  if (!output_->Committed()) {
    // A file that never had a block leaves the name as it was, and holds nothing of the take.
    file_->Close();
    file_.reset();
    output_.reset();
    fileName_.clear();
    lastFileBytes_ = 0;
    return ENC_OK;
  }
  std::int32_t result = ENC_OK;
  // A stream's header said its size is not known; nothing written can be taken back.
  lastFileBytes_ = fileBytes_;
  if (file_->Rewritable()) {
    // The markers written at a refresh may lie past the audio that came after them.
    if (markersWritten_ && !file_->Truncate(static_cast<std::int64_t>(fileBytes_)))
      result = ENC_WRITEERROR;
    const std::int64_t size = CutToWholeBlocks();
    if (size < 0) result = ENC_WRITEERROR;
    const std::int64_t tail = size >= 0 ? WriteMarkers(size) : 0;
    if (size >= 0) lastFileBytes_ = static_cast<std::uint64_t>(size + tail);
    if (writeHeader_ && !WriteWavHeader(size, tail)) result = ENC_WRITEERROR;
  }
  if (!file_->Close()) result = ENC_WRITEERROR;
  file_.reset();
  output_.reset();
  fileName_.clear();
  return result;
}

std::uint64_t EncoderWAV::Limit() const {
  // A stream of unknown size has no end it must describe.
  const std::uint64_t described =
      file_->Rewritable() ? sizeLimit_ : std::numeric_limits<std::uint64_t>::max();
  return partLimit_ > 0 ? std::min(partLimit_, described) : described;
}

// The file's size once a block the disk took only part of is cut off; -1 when it cannot be read
// or cut.
std::int64_t EncoderWAV::CutToWholeBlocks() {
  // Asks the file itself rather than fileBytes_, so that whatever a failed write left behind is
  // measured as well.
  const std::int64_t size = file_->Size();
  const std::int64_t start = writeHeader_ ? HeaderBytes() : 0;
  if (size <= start) return size;
  // With audio from byte 46 and blocks of 4 bytes, a file of 1049 has (1049 - 46) % 4 = 3 bytes
  // too many and is cut to 1046.
  const std::int64_t whole = size - (size - start) % outputAlign_;
  if (whole == size) return size;
  if (!file_->Truncate(whole)) {
    lastReason_ = file_->Error();
    return -1;
  }
  return whole;
}

// Converts the pending bytes with the end flag and without block alignment, so the codec also
// hands out a last incomplete block. pending_ is cleared even on failure, as no further conversion
// follows.
std::int32_t EncoderWAV::Flush() {
  hdrStream_.sourceLength = pending_;
  const platform::AcmStatus status = stream_->Convert(hdrStream_, platform::kAcmConvertEnd);
  hdrStream_.sourceLength = lngSrcSize_;
  pending_ = 0;
  if (status != platform::kAcmOk) return ENC_CONVERTFAILED;
  const std::uint32_t produced = std::min(hdrStream_.destinationLengthUsed, lngDstSize_);
  // Past the size limit the rest is left out, as the limit's own warning has said.
  if (fileBytes_ + produced > Limit()) return ENC_OK;
  return WriteOutput(produced);
}

bool EncoderWAV::WriteWavHeader(std::int64_t size, std::int64_t tail) {
  if (size < HeaderBytes() || file_->Seek(0, platform::File::Origin::Begin) != 0) return false;
  return WriteHeaderBytes(size + tail - 8, size - HeaderBytes());
}

// The marker chunks after the data ending there, with the pad byte of data of odd length: the
// bytes they take, which the RIFF size covers; 0 when there are none or they did not fit, where
// the label file beside the take still has them.
std::int64_t EncoderWAV::WriteMarkers(std::int64_t dataEnd) {
  if (markers_.empty() || !writeHeader_ || dataEnd < HeaderBytes()) return 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(dataEnd & 1), 0);
  const auto chunks = WavMarkerChunks::Build(markers_);
  tail.insert(tail.end(), chunks.begin(), chunks.end());
  const auto length = static_cast<std::int64_t>(tail.size());
  if (static_cast<std::uint64_t>(dataEnd + length) > kMaxFileSize) return 0;
  if (file_->Seek(dataEnd, platform::File::Origin::Begin) != dataEnd) return 0;
  markersWritten_ = true;
  return file_->Write(tail.data(), length) == length ? length : 0;
}

void EncoderWAV::AddMarker(const Marker& marker) {
  if (!IsOpen() || !file_->Rewritable()) return;
  const auto output = OutputFormat();
  Marker kept = marker;
  if (output && output->samplesPerSec != wfxIn_.samplesPerSec && wfxIn_.samplesPerSec > 0)
    kept.frame = static_cast<std::int64_t>(static_cast<double>(marker.frame) *
                                           output->samplesPerSec / wfxIn_.samplesPerSec);
  markers_.push_back(std::move(kept));
  // In the file at once where its audio is: a failed write shows with the next block's.
  if (announced_) RefreshHeader();
}

// The header of a stream that cannot be written over: its sizes say "unknown" as the largest
// value, as recorders writing into a pipe give them, and readers read up to the end.
bool EncoderWAV::WriteStreamHeader() {
  constexpr auto kUnknown = static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max());
  return WriteHeaderBytes(kUnknown, kUnknown);
}

bool EncoderWAV::WriteHeaderBytes(std::int64_t riffSize, std::int64_t dataSize) {
  const std::int64_t headerBytes = HeaderBytes();
  std::vector<std::uint8_t> header;
  header.reserve(static_cast<std::size_t>(headerBytes));
  PutTag(header, "RIFF");
  Put32(header, riffSize);
  PutTag(header, "WAVE");
  PutTag(header, "fmt ");
  Put32(header, lngFormatLen_);
  header.insert(header.end(), btFormat_.begin(), btFormat_.begin() + lngFormatLen_);
  if (lngFormatLen_ & 1) header.push_back(0);
  PutTag(header, "data");
  Put32(header, dataSize);
  const auto length = static_cast<std::int64_t>(header.size());
  return file_->Write(header.data(), length) == length;
}

// Describes the input, not the output: for 44.1 kHz stereo, 1 gives 176400 bytes per second and 0
// gives 4 bytes per frame. Both give -1 while no file is open; any other number gives 0.
std::int32_t EncoderWAV::Encoder_EncoderMetrics(std::int32_t which) const {
  if (which == 1) return IsOpen() ? static_cast<std::int32_t>(wfxIn_.avgBytesPerSec) : -1;
  if (which == 0) return IsOpen() ? wfxIn_.blockAlign : -1;
  return 0;
}

void EncoderWAV::SetWriteHeader(bool value) {
  // Header space is reserved at the open or not at all, and the close relies on the same flag to
  // find where the audio starts.
  if (IsOpen()) throw RaisedError(90, "Encoder already running!");
  writeHeader_ = value;
}

std::int32_t EncoderWAV::SelectFormat(std::int32_t rate, std::int16_t channels,
                                      std::uintptr_t owner, const std::string& title) {
  if (chooser_ == nullptr || rate < 1 || channels < 1) return ENC_CANCELLED;
  platform::FormatChooseRecord choose;
  choose.owner = owner;
  choose.title = title;
  choose.enumFormat = WaveFormat::MakePcm(static_cast<std::uint32_t>(rate),
                                          static_cast<std::uint16_t>(channels), 16);
  const auto enumeration = choose.enumFormat.Serialize();
  std::copy(enumeration.begin(), enumeration.end(), choose.buffer.begin());
  if (chooser_->Choose(choose) != platform::FormatChooser::kChosen) return ENC_CANCELLED;
  // Bytes 16 and 17 hold the length of the extra format data, low byte first: 0x20 and 0x00 mean
  // 32 bytes beyond kBaseSize. It has to be read before the buffer is moved away on the next line.
  const std::int32_t cbSize = choose.buffer[16] | (choose.buffer[17] << 8);
  btFormat_ = std::move(choose.buffer);
  lngFormatLen_ = cbSize + static_cast<std::int32_t>(WaveFormat::kBaseSize);
  formatId_ = TrimAtNull(std::string(choose.format.begin(), choose.format.end()));
  formatTag_ = TrimAtNull(std::string(choose.formatTag.begin(), choose.formatTag.end()));
  // FollowCapture later compares a new capture format with this one.
  madeFor_ = choose.enumFormat;
  return ENC_OK;
}

std::optional<WaveFormat> EncoderWAV::OutputFormat() const {
  return WaveFormat::Parse(
      std::span<const std::uint8_t>(btFormat_.data(), static_cast<std::size_t>(lngFormatLen_)));
}

// An empty result means the format now suits the capture, or that nothing was done because a file
// is open or an argument is below 1. Otherwise the text is the end of a sentence, for the caller
// to put the subject in front.
std::string EncoderWAV::FollowCapture(std::int32_t rate, std::int16_t channels) {
  if (IsOpen() || rate < 1 || channels < 1) return {};
  const auto capture = WaveFormat::MakePcm(static_cast<std::uint32_t>(rate),
                                           static_cast<std::uint16_t>(channels), 16);
  const auto output = OutputFormat();
  const auto followed =
      output ? FormatFollower(*acm_).Follow(*output, madeFor_, capture) : std::nullopt;
  if (!followed) return "cannot be made from " + FormatFollower::Describe(capture);
  // When the record stays the same, SetFormat is skipped, so the format keeps the names it already
  // has.
  if (!(followed->record == *output)) {
    const auto record = followed->record.Serialize();
    SetFormat(record.data(), static_cast<std::int32_t>(record.size()), followed->format,
              followed->formatTag);
  }
  madeFor_ = capture;
  return {};
}

SampleFormat EncoderWAV::TakeSampleFormat() const {
  const auto output = OutputFormat();
  const auto sample = output ? WavSampleRecord::Of(*output) : std::nullopt;
  if (!sample) return SampleFormat::S16;
  // Captures give 24 bits in 4 bytes where they give them at all.
  return *sample == SampleFormat::S24In3 ? SampleFormat::S24In4 : *sample;
}

std::string EncoderWAV::Misfit(const WaveFormat& capture) const {
  const auto output = OutputFormat();
  if (output) {
    const StreamPlan plan = Plan(capture, *output);
    if (FormatFollower(*acm_).Converts(plan.source, plan.destination)) return {};
  }
  return "The output format " + FormatText() + " cannot be made from " +
         FormatFollower::Describe(capture) + "; choose another output format.";
}

void EncoderWAV::SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& id,
                              const std::string& tag) {
  const auto record = WavSampleRecord::Make(SampleFormat::S16, static_cast<std::uint32_t>(rate),
                                            static_cast<std::uint16_t>(channels))
                          .Serialize();
  std::string composed = id;
  if (composed.empty()) {
    // Tenths of a kHz, ties to even: 22050 Hz is 22.0 and reads "22".
    const std::int64_t tenths = RoundHalfEven(rate / 100.0);
    composed = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
      const char* mark = std::localeconv()->decimal_point;
      composed += (mark != nullptr && *mark != '\0' ? std::string(mark) : std::string(".")) +
                  std::to_string(std::abs(tenths % 10));
    }
    composed += " 16 Bit ";
    composed += channels > 2
                    ? platform::FormatDescription::Channels(static_cast<std::uint16_t>(channels))
                : channels == 2 ? "stereo"
                                : "mono";
  }
  SetFormat(record.data(), static_cast<std::int32_t>(record.size()), composed,
            tag.empty() ? std::string("PCM") : tag);
}

std::string EncoderWAV::TrimAtNull(const std::string& text) {
  // Without a NUL, find returns npos and substr then keeps the whole text.
  return text.substr(0, text.find('\0'));
}

// A null record or a negative length changes nothing, names included.
void EncoderWAV::SetFormat(const void* record, std::int32_t length, const std::string& id,
                           const std::string& tag) {
  if (record == nullptr || length < 0) return;
  const auto bytes = static_cast<std::size_t>(length);
  // The buffer only ever grows here, so it holds at least lngFormatLen_ bytes, which FormatRecord
  // and WriteWavHeader count on when they copy that many.
  if (btFormat_.size() < bytes) btFormat_.assign(bytes, 0);
  // memmove, unlike memcpy, also allows a record that lies inside btFormat_ itself.
  if (bytes > 0) std::memmove(btFormat_.data(), record, bytes);
  lngFormatLen_ = length;
  formatId_ = id;
  formatTag_ = tag;
}

} // namespace corbelle
