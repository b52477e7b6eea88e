/*
 * Writes a take into a sound file of the current type. Open checks the capture, sets up a
 * resampler and a depth converter where needed, and opens the writer on a replacement for the
 * name. Each encode asks the forecast how many frames fit, then resamples, converts and writes
 * them; the first block with frames commits the replacement. A continue closes one part and opens
 * the next in the same take, so the forecast keeps what it learned. setting_ and bits_ belong to
 * the current type, while kept_ holds those of types left or set from outside.
 */
#include "encoder/SoundFileEncoder.h"

#include "common/TakeFormat.h"
#include "encoder/FormatFollower.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/FormatDescription.h"
#include "platform/system/file/InPlaceReplacement.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#ifndef CORBELLE_VERSION
#define CORBELLE_VERSION "unknown"
#endif

namespace corbelle {

using platform::SoundFileType;
using platform::SoundFileWriter;

namespace {

// Adjacent literals are joined by the compiler, so CORBELLE_VERSION has to be defined as a string
// literal, quotes included.
constexpr char kEncoderTag[] = "Corbelle " CORBELLE_VERSION;
constexpr char kDepthLabel[] = "Bits per sample";

} // namespace

// Without a chooser SelectFormat answers ENC_CANCELLED.
SoundFileEncoder::SoundFileEncoder(std::shared_ptr<platform::FileSystem> files,
                                   std::shared_ptr<platform::Acm> acm,
                                   std::shared_ptr<platform::SoundFileWriter> writer)
    : SoundFileEncoder(std::move(files), std::move(acm), std::move(writer), nullptr) {}

SoundFileEncoder::SoundFileEncoder(std::shared_ptr<platform::FileSystem> files,
                                   std::shared_ptr<platform::Acm> acm,
                                   std::shared_ptr<platform::SoundFileWriter> writer,
                                   std::shared_ptr<platform::SettingChooser> chooser)
    : files_(std::move(files)), acm_(std::move(acm)), writer_(std::move(writer)),
      chooser_(std::move(chooser)) {}

SoundFileEncoder::~SoundFileEncoder() { Encoder_EncoderClose(); }

// The first depth listed is the default. A type without depths still gets 16, since bits_ goes
// into FileSamples and the writer's setup whatever the type.
SoundFileEncoder::Choice SoundFileEncoder::DefaultOf(SoundFileType type) {
  const FileType& row = FileType::Of(type);
  return {row.setting.byDefault, row.depth.bits.empty() ? std::uint16_t{16} : row.depth.bits[0]};
}

void SoundFileEncoder::SetType(SoundFileType type) {
  if (type == type_) return;
  const auto kept = kept_.find(type);
  // Copied out before the old type's values go into kept_, so nothing depends on the iterator
  // after that insertion.
  const Choice next = kept != kept_.end() ? kept->second : DefaultOf(type);
  kept_[type_] = {setting_, bits_};
  type_ = type;
  setting_ = next.setting;
  bits_ = next.bits;
  // The setting brought back may not suit the capture's rate, so it is fitted now. The answer is
  // dropped: where nothing fits the setting stays, and Misfit makes Open refuse such an input.
  FollowCapture(static_cast<std::int32_t>(capture_.samplesPerSec),
                static_cast<std::int16_t>(capture_.channels));
}

std::int32_t SoundFileEncoder::SettingOf(SoundFileType type) const {
  if (type == type_) return setting_;
  const auto kept = kept_.find(type);
  return kept != kept_.end() ? kept->second.setting : DefaultOf(type).setting;
}

void SoundFileEncoder::SetSettingOf(SoundFileType type, std::int32_t setting) {
  if (type == type_)
    setting_ = setting;
  else
    kept_.try_emplace(type, DefaultOf(type)).first->second.setting = setting;
}

bool SoundFileEncoder::SetBits(std::uint16_t bits) { return SetBitsOf(type_, bits); }

std::uint16_t SoundFileEncoder::BitsOf(SoundFileType type) const {
  if (type == type_) return bits_;
  const auto kept = kept_.find(type);
  return kept != kept_.end() ? kept->second.bits : DefaultOf(type).bits;
}

bool SoundFileEncoder::SetBitsOf(SoundFileType type, std::uint16_t bits) {
  // A depth the type does not offer changes nothing, so bits_ and kept_ hold only depths that
  // passed this check or came from DefaultOf.
  if (!FileType::Of(type).HasDepth(bits)) return false;
  if (type == type_)
    bits_ = bits;
  else
    kept_.try_emplace(type, DefaultOf(type)).first->second.bits = bits;
  return true;
}

// The capture's rate and channels at the file's own depth, not at the float or 16-bit layout the
// take is carried in.
WaveFormat SoundFileEncoder::FileSamples() const {
  return WaveFormat::MakePcm(capture_.samplesPerSec, capture_.channels, bits_);
}

SampleFormat SoundFileEncoder::TakeSampleFormat() const { return Row().takeFormat(FileSamples()); }

std::uint32_t SoundFileEncoder::FileRate(std::uint32_t captureRate) const {
  return Row().FileRate(captureRate);
}

// About 150 markers, where a split size leaves room for them: what a part of a take holds before
// its first frame is not sound, and its size forecast goes by what the file holds a frame.
std::size_t SoundFileEncoder::MarkerRoom() const {
  constexpr std::uint64_t kRoom = 8192;
  constexpr std::uint64_t kShareOfPart = 64;
  // A limit of 262144 bytes leaves 4096 for markers; from 524288 bytes up the full 8192 applies.
  return static_cast<std::size_t>(partLimit_ > 0 ? std::min(kRoom, partLimit_ / kShareOfPart)
                                                 : kRoom);
}

void SoundFileEncoder::AddMarker(const Marker& marker) {
  if (!IsOpen() || input_.samplesPerSec == 0) return;
  const std::uint32_t rate = FileRate(input_.samplesPerSec);
  // Markers come in frames of the input and are stored in frames of the file: frame 22050 at 44100
  // Hz becomes 24000 at 48000 Hz. Multiplying first keeps integer division from losing the ratio.
  writer_->AddMarker({marker.frame * rate / input_.samplesPerSec, marker.text});
}

std::int32_t SoundFileEncoder::Encoder_EncoderInit(const WaveFormat& input,
                                                   const std::string& name) {
  return Open(input, name, true);
}

std::int32_t SoundFileEncoder::Encoder_EncoderInitIn(const WaveFormat& input,
                                                     const std::string& name,
                                                     std::unique_ptr<platform::File> file) {
  return Open(input, name, true, std::move(file));
}

// newTake only reaches the forecast: false, for a take's next part, keeps the figures learned from
// the parts before. A failure past the resampler's opening closes it again and drops the
// replacement, so no half-open chain is left for Encoder_Encode to use.
std::int32_t SoundFileEncoder::Open(const WaveFormat& input, const std::string& name, bool newTake,
                                    std::unique_ptr<platform::File> given) {
  Encoder_EncoderClose();
  const auto samples = SampleFormatOf(input);
  // Write reads a block as either 16-bit integers or floats, so no other layout may pass. A rate
  // of 0 would also divide by zero in FramesThatFit.
  if (input.samplesPerSec < 1 || input.channels < 1 || !samples ||
      (*samples != SampleFormat::S16 && *samples != SampleFormat::F32) || !Misfit(input).empty())
    return ENC_INITFAILED;
  input_ = input;
  floatInput_ = *samples == SampleFormat::F32;
  const std::uint32_t rate = FileRate(input.samplesPerSec);
  resampling_ = rate != input.samplesPerSec;
  const WaveFormat resampled = TakeFormat{static_cast<std::int32_t>(rate),
                                          static_cast<std::int16_t>(input.channels), *samples}
                                   .Blocks();
  if (resampling_ && !resampler_.Open(*acm_, input, resampled)) return ENC_INITFAILED;
  // A float take into a file of integers; one said to be 16-bit is float all the same.
  converter_.reset();
  // A type without depths gets no converter, and WriteFloats hands it the floats as they are.
  // Depth 24 comes out packed in three bytes, which WriteFloats widens; other depths come out as
  // 16-bit.
  if (floatInput_ && !Row().depth.bits.empty())
    converter_.emplace(SampleFormat::F32, bits_ == 24 ? SampleFormat::S24In3 : SampleFormat::S16,
                       captured_ == SampleFormat::S16 ? SampleFormat::F32 : captured_);
  lastReason_.clear();
  output_ = given ? std::make_unique<platform::InPlaceReplacement>(std::move(given), name)
                  : files_->Replace(name, lastReason_);
  // The writer is given the open file, while output_ stays here to put it in the name's place
  // after the first block, or to leave the name alone.
  auto file = output_ ? output_->TakeFile() : nullptr;
  if (!file) {
    output_.reset();
    resampler_.Close();
    return ENC_NOFILE;
  }
  channels_ = input.channels;
  const platform::SoundFileSetup setup{
      type_,        rate, input.channels, setting_, {TitleOf(name), IsoDate(clock_()), kEncoderTag},
      MarkerRoom(), bits_};
  if (writer_->Open(std::move(file), setup) != SoundFileWriter::kOk) {
    // The stream never began, so the name is left as it was (a codec missing, a full disk).
    lastReason_ = writer_->Error();
    writer_->Close();
    output_.reset();
    resampler_.Close();
    return ENC_INITFAILED;
  }
  forecast_.BeginFile(writer_->FramesHeldAtMost(), Row().firstGuess(setup), newTake);
  // Each part is dated anew, by the first block that goes into it.
  dated_ = false;
  return ENC_OK;
}

// Takes as much of the block as the part limit leaves room for and tells in used how many input
// bytes went in. With ENC_PARTLIMIT the caller still has the rest, to give to the part
// Encoder_ContinueIn opens. used stays 0 when resampling or writing fails.
std::int32_t SoundFileEncoder::Encoder_Encode(const void* data, std::int32_t length,
                                              std::int32_t& used) {
  used = 0;
  if (!writer_->IsOpen() || length < 0 || (length > 0 && data == nullptr)) return ENC_CONVERTFAILED;
  // Whole frames only; the capture never hands out part of one.
  const std::size_t frameBytes = input_.blockAlign;
  const std::size_t fits = FramesThatFit(static_cast<std::size_t>(length) / frameBytes);
  // No room for a single frame ends the part before anything is written. A block shorter than one
  // frame also gives 0, but it is not at the limit: it goes on below and counts as used.
  if (fits == 0 && length >= static_cast<std::int32_t>(frameBytes)) return ENC_PARTLIMIT;
  const std::size_t bytes = fits * frameBytes;
  // The file's date is the moment its first frame was captured.
  if (bytes > 0 && !std::exchange(dated_, true))
    writer_->SetDate(IsoDate(capturedAt_.value_or(clock_())));
  // The moment belongs to this block alone and must not date a later one. A block turned away at
  // the limit above keeps its moment for when it is offered again.
  capturedAt_.reset();
  std::span<const std::uint8_t> block(static_cast<const std::uint8_t*>(data), bytes);
  if (resampling_) {
    block = resampler_.Convert(block);
    if (resampler_.Failed()) return ENC_CONVERTFAILED;
  }
  const std::int32_t result = Write(block);
  if (result != ENC_OK) return result;
  // Leftover bytes short of a frame count as taken. With 4-byte frames and a length of 4002, 1000
  // fitting frames make 4000 bytes, so the block is whole and used is 4002; with 600 fitting, used
  // is 2400 and the part is full.
  const bool whole = bytes + frameBytes > static_cast<std::size_t>(length);
  used = whole ? length : static_cast<std::int32_t>(bytes);
  // The first block puts the file in the name's place.
  if (bytes > 0 && !output_->Commit(lastReason_)) return ENC_WRITEERROR;
  return whole ? ENC_OK : ENC_PARTLIMIT;
}

// Counted at the file's rate, as the writer takes them, and back at the input's.
std::size_t SoundFileEncoder::FramesThatFit(std::size_t frames) {
  const std::int64_t fileRate = FileRate(input_.samplesPerSec);
  const std::int64_t inputRate = input_.samplesPerSec;
  const auto fileFrames = static_cast<std::int64_t>(frames) * fileRate / inputRate;
  const std::int64_t fits =
      forecast_.FramesThatFit(writer_->Bytes(), writer_->FramesHeld(), fileFrames, partLimit_);
  // When everything fits, the caller's own count goes back, since converting twice rounds down
  // twice: 100 frames at 44100 Hz are 108 at 48000 Hz, which would return as 99 and look like a
  // full part. Otherwise rounding down keeps the frames within what fits.
  return fits >= fileFrames ? frames : static_cast<std::size_t>(fits * inputRate / fileRate);
}

std::int32_t SoundFileEncoder::Write(std::span<const std::uint8_t> bytes) {
  // The resampler changes only the rate, so the input's frame size also holds for its output. It
  // may give nothing for a short block, and the writer is then not called.
  const auto frames = static_cast<std::int64_t>(bytes.size() / input_.blockAlign);
  if (frames == 0) return ENC_OK;
  // Counted after resampling, in the file's frames, because the forecast sets them against the
  // bytes on disk.
  forecast_.Wrote(frames);
  const auto status =
      floatInput_ ? WriteFloats(reinterpret_cast<const float*>(bytes.data()), frames)
                  : writer_->Write(reinterpret_cast<const std::int16_t*>(bytes.data()), frames);
  if (status == SoundFileWriter::kOk) return ENC_OK;
  lastReason_ = writer_->Error();
  return ENC_WRITEERROR;
}

SoundFileWriter::Status SoundFileEncoder::WriteFloats(const float* samples, std::int64_t frames) {
  // No converter means the type takes floats. Otherwise the samples pass through converted_, and
  // at 24 bits through integers_ too, both members so that their storage is reused from block to
  // block.
  if (!converter_) return writer_->Write(samples, frames);
  const std::size_t values = static_cast<std::size_t>(frames) * channels_;
  converter_->Convert({reinterpret_cast<const std::uint8_t*>(samples), values * sizeof(float)},
                      converted_);
  if (converter_->OutputSampleBytes() == 2)
    return writer_->Write(reinterpret_cast<const std::int16_t*>(converted_.data()), frames);
  // Packed 24-bit samples, sign-extended into the writer's integers.
  integers_.resize(values);
  for (std::size_t i = 0; i < values; ++i) {
    const std::uint8_t* at = converted_.data() + 3 * i;
    const auto packed = static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
    // Moving the sample's top bit into bit 31 and shifting back as a signed number copies the sign
    // down: bytes FF FF FF become -1, and 00 00 80 become -8388608.
    integers_[i] = static_cast<std::int32_t>(packed << 8) >> 8;
  }
  return writer_->Write(integers_.data(), frames);
}

std::int32_t SoundFileEncoder::Encoder_ContinueIn(const std::string& name) {
  if (!writer_->IsOpen()) return ENC_NOFILE;
  // A copy, so that Open does not read its argument from the member it assigns.
  const WaveFormat input = input_;
  const std::int32_t closed = Encoder_EncoderClose();
  // Open clears lastReason_, so the closed part's reason is put aside first.
  const std::string reason = lastReason_;
  const std::int32_t opened = Open(input, name, false);
  // The reason of the file that failed, whichever it was.
  if (opened == ENC_OK && closed != ENC_OK) lastReason_ = reason;
  // A failed open comes first, as the take then has no file. A failed close is reported even
  // though the next part is open and takes blocks.
  return opened != ENC_OK ? opened : closed;
}

std::int32_t SoundFileEncoder::Encoder_EncoderClose() {
  // With nothing open this is harmless, which Open and the destructor rely on when they call it
  // unconditionally.
  if (!writer_->IsOpen()) return ENC_NOFILE;
  // The stream is finished whatever the resampler's rest did, so the file keeps what it can.
  std::int32_t result = ENC_OK;
  if (resampling_) {
    // The resampler's last frames have to reach the writer before it closes. They go in without
    // asking the forecast, so they are not held to the part limit.
    const auto rest = resampler_.Flush();
    result = resampler_.Failed() ? ENC_CONVERTFAILED : Write(rest);
    resampler_.Close();
  }
  // Both are read before the close, since the forecast takes the growth during it as the cost of
  // the held frames: 100000 bytes with 1000 frames held, closed at 103000, make 3 bytes a frame if
  // those 1000 were a short block.
  const std::uint64_t onDisk = writer_->Bytes();
  const auto held = writer_->FramesHeld();
  // An earlier failure keeps its result and reason; the close's own error counts only when nothing
  // went wrong before it.
  if (writer_->Close() != SoundFileWriter::kOk && result == ENC_OK) {
    result = ENC_WRITEERROR;
    lastReason_ = writer_->Error();
  }
  forecast_.EndFile(onDisk, held, writer_->Bytes());
  // A file that never had a block leaves the name as it was.
  const bool made = output_->Committed();
  lastFileBytes_ = made ? writer_->Bytes() : 0;
  output_.reset();
  // Without a commit no file took the name, so an error in finishing it is not passed on and its
  // size counts as 0.
  return made ? result : ENC_OK;
}

std::string SoundFileEncoder::Misfit(const WaveFormat& capture) const {
  const std::string limit = Row().ChannelLimit(capture.channels);
  // Fit answers with the setting the rate calls for, or with none, and an empty optional never
  // equals a value. So a setting that would have to change is a misfit just like a rate with no
  // setting at all.
  if (limit.empty() && Row().Fit(capture.samplesPerSec, setting_) == setting_) return {};
  return "The output format " + FormatText() + " cannot be made from " +
         FormatFollower::Describe(capture) + (limit.empty() ? "" : " (" + limit + ")") +
         "; choose another output format.";
}

std::int32_t SoundFileEncoder::SelectFormat(std::int32_t rate, std::int16_t channels,
                                            std::uintptr_t owner, const std::string&) {
  if (chooser_ == nullptr || rate < 1 || channels < 1) return ENC_CANCELLED;
  const FileType& row = Row();
  const auto values = row.Choices(static_cast<std::uint32_t>(rate));
  // The title given is the WAV chooser's; this one names its own type as that one names WAV.
  platform::SettingChooser::Request request{
      owner, "Select " + FormatTag() + " output format", row.setting.label, {}, 0, std::nullopt};
  for (std::size_t i = 0; i < values.size(); ++i) {
    request.choices.push_back(row.ChoiceText(values[i]));
    // A setting missing from this rate's choices leaves the first entry selected.
    if (values[i] == setting_) request.current = i;
  }
  const auto& depths = row.depth.bits;
  if (!depths.empty()) {
    request.beside = platform::SettingChooser::List{kDepthLabel, {}, 0};
    for (std::size_t i = 0; i < depths.size(); ++i) {
      request.beside->choices.push_back(FileType::DepthText(depths[i]));
      if (depths[i] == bits_) request.beside->current = i;
    }
  }
  const auto chosen = chooser_->Choose(request);
  // Both indexes are checked before either member changes, so a cancel or an index out of range
  // leaves setting and depth as they were.
  if (!chosen || chosen->choice >= values.size() ||
      (chosen->beside && *chosen->beside >= depths.size()))
    return ENC_CANCELLED;
  setting_ = values[chosen->choice];
  if (chosen->beside) bits_ = depths[*chosen->beside];
  // The choices were listed for this rate, and following it makes this capture the one FormatID
  // describes.
  FollowCapture(rate, channels);
  return ENC_OK;
}

std::string SoundFileEncoder::FollowCapture(std::int32_t rate, std::int16_t channels) {
  // While a file is open its setting must not move under it, so the call does nothing and gives no
  // reason.
  if (writer_->IsOpen() || rate < 1 || channels < 1) return {};
  const auto capture = WaveFormat::MakePcm(static_cast<std::uint32_t>(rate),
                                           static_cast<std::uint16_t>(channels), 16);
  const std::string limit = Row().ChannelLimit(capture.channels);
  if (!limit.empty())
    return "cannot be made from " + FormatFollower::Describe(capture) + " (" + limit + ")";
  const auto fit = Row().Fit(capture.samplesPerSec, setting_);
  if (!fit) return "cannot be made from " + FormatFollower::Describe(capture);
  // Setting and capture change together, and only once channels and rate have both passed; a
  // refusal above leaves the previous pair in place.
  setting_ = *fit;
  capture_ = capture;
  return {};
}

std::string SoundFileEncoder::FormatID() const { return Row().FormatID(FileSamples(), setting_); }

std::string SoundFileEncoder::TitleOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  // The folder goes first, so a dot in its name is not taken for an extension: "my.takes/one"
  // gives "one", and "takes/a.b.flac" gives "a.b".
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  // A name that is all extension (".flac") keeps it as its title.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

std::string SoundFileEncoder::IsoDate(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  // localtime_r fills the struct given here, where localtime would share a static one between
  // threads.
  localtime_r(&seconds, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // %z gives +0100; ISO 8601's extended form, which the date is in, wants +01:00. The text is
  // built by appending, which GCC 12 at -O3 does not misread as an overlapping copy.
  if (length < 5) return std::string(text, length);
  // All but the last two characters, the minutes of the offset, which follow after the colon. The
  // length check above keeps this subtraction from wrapping when strftime gives 0.
  std::string date(text, length - 2);
  date += ':';
  date.append(text + length - 2, 2);
  return date;
}

} // namespace corbelle
