#include "encoder/SoundFileEncoder.h"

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

constexpr char kEncoderTag[] = "Corbelle " CORBELLE_VERSION;

// The MP3 bit rate nearest to kbps that the rate allows, 0 where MP3 has no such rate.
std::uint32_t NearestMp3Bitrate(std::uint32_t rate, std::int32_t kbps) {
  return kbps < 0
             ? 0
             : platform::CodecFormats::NearestMp3Bitrate(rate, static_cast<std::uint32_t>(kbps));
}

// Bytes per frame of a file of the setup before it has told its own: the bit rate of MP3 and
// Opus (constant, with room for Ogg's pages), half as much again as Vorbis's nominal rate at the
// quality for two channels at 44.1 kHz, FLAC's input, which it passes only by its frames' headers.
double FirstGuess(const platform::SoundFileSetup& setup) {
  constexpr double kVorbisKbps[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};
  const double rate = setup.rate;
  switch (setup.type) {
  case SoundFileType::Mp3:
    return setup.setting * 125.0 / rate;
  case SoundFileType::Opus:
    return setup.setting * 125.0 * 1.05 / rate;
  case SoundFileType::Vorbis:
    return kVorbisKbps[std::clamp(setup.setting, 0, 10)] * 125.0 * 1.5 * setup.channels / 2.0 *
           (rate / 44100.0) / rate;
  case SoundFileType::Flac:
    break;
  }
  return 2.0 * setup.channels;
}

} // namespace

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

void SoundFileEncoder::SetType(SoundFileType type) {
  if (type == type_) return;
  const std::int32_t setting = SettingOf(type);
  kept_[type_] = setting_;
  type_ = type;
  setting_ = setting;
  FollowCapture(static_cast<std::int32_t>(capture_.samplesPerSec),
                static_cast<std::int16_t>(capture_.channels));
}

std::int32_t SoundFileEncoder::SettingOf(SoundFileType type) const {
  if (type == type_) return setting_;
  const auto kept = kept_.find(type);
  return kept != kept_.end() ? kept->second : FileType::Of(type).defaultSetting;
}

void SoundFileEncoder::SetSettingOf(SoundFileType type, std::int32_t setting) {
  if (type == type_)
    setting_ = setting;
  else
    kept_[type] = setting;
}

std::uint32_t SoundFileEncoder::FileRate(std::uint32_t captureRate) const {
  return type_ == SoundFileType::Opus ? kOpusRate : captureRate;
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

std::int32_t SoundFileEncoder::Open(const WaveFormat& input, const std::string& name, bool newTake,
                                    std::unique_ptr<platform::File> given) {
  Encoder_EncoderClose();
  if (input.samplesPerSec < 1 || input.channels < 1 || input.bitsPerSample != 16 ||
      !Misfit(input).empty())
    return ENC_INITFAILED;
  input_ = input;
  const std::uint32_t rate = FileRate(input.samplesPerSec);
  resampling_ = rate != input.samplesPerSec;
  if (resampling_ && !resampler_.Open(*acm_, input, WaveFormat::MakePcm(rate, input.channels, 16)))
    return ENC_INITFAILED;
  lastReason_.clear();
  output_ = given ? std::make_unique<platform::InPlaceReplacement>(std::move(given), name)
                  : files_->Replace(name, lastReason_);
  auto file = output_ ? output_->TakeFile() : nullptr;
  if (!file) {
    output_.reset();
    resampler_.Close();
    return ENC_NOFILE;
  }
  channels_ = input.channels;
  const platform::SoundFileSetup setup{
      type_, rate, input.channels, setting_, {TitleOf(name), IsoDate(clock_()), kEncoderTag}};
  if (writer_->Open(std::move(file), setup) != SoundFileWriter::kOk) {
    // The stream never began, so the name is left as it was (a codec missing, a full disk).
    lastReason_ = writer_->Error();
    writer_->Close();
    output_.reset();
    resampler_.Close();
    return ENC_INITFAILED;
  }
  forecast_.BeginFile(writer_->FramesHeldAtMost(), FirstGuess(setup), newTake);
  dated_ = false;
  return ENC_OK;
}

std::int32_t SoundFileEncoder::Encoder_Encode(const void* data, std::int32_t length,
                                              std::int32_t& used) {
  used = 0;
  if (!writer_->IsOpen() || length < 0 || (length > 0 && data == nullptr)) return ENC_CONVERTFAILED;
  // Whole frames only; the capture never hands out part of one.
  const std::size_t frameBytes = std::size_t{2} * channels_;
  const std::size_t fits = FramesThatFit(static_cast<std::size_t>(length) / frameBytes);
  if (fits == 0 && length >= static_cast<std::int32_t>(frameBytes)) return ENC_PARTLIMIT;
  const std::size_t bytes = fits * frameBytes;
  // The file's date is the moment its first frame was captured.
  if (bytes > 0 && !std::exchange(dated_, true))
    writer_->SetDate(IsoDate(capturedAt_.value_or(clock_())));
  capturedAt_.reset();
  const auto* block = static_cast<const std::uint8_t*>(data);
  std::span<const std::int16_t> samples;
  if (resampling_) {
    samples = resampler_.Convert({block, bytes});
    if (resampler_.Failed()) return ENC_CONVERTFAILED;
  } else {
    samples = {reinterpret_cast<const std::int16_t*>(block), bytes / 2};
  }
  const std::int32_t result = Write(samples);
  if (result != ENC_OK) return result;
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
  return fits >= fileFrames ? frames : static_cast<std::size_t>(fits * inputRate / fileRate);
}

std::int32_t SoundFileEncoder::Write(std::span<const std::int16_t> samples) {
  if (samples.empty()) return ENC_OK;
  forecast_.Wrote(static_cast<std::int64_t>(samples.size() / channels_));
  if (writer_->Write(samples.data(), static_cast<std::int64_t>(samples.size() / channels_)) ==
      SoundFileWriter::kOk)
    return ENC_OK;
  lastReason_ = writer_->Error();
  return ENC_WRITEERROR;
}

std::int32_t SoundFileEncoder::Encoder_ContinueIn(const std::string& name) {
  if (!writer_->IsOpen()) return ENC_NOFILE;
  const WaveFormat input = input_;
  const std::int32_t closed = Encoder_EncoderClose();
  const std::string reason = lastReason_;
  const std::int32_t opened = Open(input, name, false);
  // The reason of the file that failed, whichever it was.
  if (opened == ENC_OK && closed != ENC_OK) lastReason_ = reason;
  return opened != ENC_OK ? opened : closed;
}

std::int32_t SoundFileEncoder::Encoder_EncoderClose() {
  if (!writer_->IsOpen()) return ENC_NOFILE;
  // The stream is finished whatever the resampler's rest did, so the file keeps what it can.
  std::int32_t result = ENC_OK;
  if (resampling_) {
    const auto rest = resampler_.Flush();
    result = resampler_.Failed() ? ENC_CONVERTFAILED : Write(rest);
    resampler_.Close();
  }
  const std::uint64_t onDisk = writer_->Bytes();
  const auto held = writer_->FramesHeld();
  if (writer_->Close() != SoundFileWriter::kOk && result == ENC_OK) {
    result = ENC_WRITEERROR;
    lastReason_ = writer_->Error();
  }
  forecast_.EndFile(onDisk, held, writer_->Bytes());
  // A file that never had a block leaves the name as it was.
  const bool made = output_->Committed();
  lastFileBytes_ = made ? writer_->Bytes() : 0;
  output_.reset();
  return made ? result : ENC_OK;
}

std::string SoundFileEncoder::Misfit(const WaveFormat& capture) const {
  const bool mp3Misfit =
      type_ == SoundFileType::Mp3 &&
      NearestMp3Bitrate(capture.samplesPerSec, setting_) != static_cast<std::uint32_t>(setting_);
  if (capture.channels <= 2 && !mp3Misfit) return {};
  return "The output format " + FormatText() + " cannot be made from " +
         FormatFollower::Describe(capture) + "; choose another output format.";
}

std::int32_t SoundFileEncoder::SelectFormat(std::int32_t rate, std::int16_t channels,
                                            std::uintptr_t owner, const std::string&) {
  if (chooser_ == nullptr || rate < 1 || channels < 1) return ENC_CANCELLED;
  const auto values = SettingChoices(type_, static_cast<std::uint32_t>(rate));
  // The title given is the WAV chooser's; this one names its own type as that one names WAV.
  platform::SettingChooser::Request request{
      owner, "Select " + FormatTag() + " output format", SettingLabel(type_), {}, 0};
  for (std::size_t i = 0; i < values.size(); ++i) {
    request.choices.push_back(SettingText(type_, values[i]));
    if (values[i] == setting_) request.current = i;
  }
  const auto chosen = chooser_->Choose(request);
  if (!chosen || *chosen >= values.size()) return ENC_CANCELLED;
  setting_ = values[*chosen];
  FollowCapture(rate, channels);
  return ENC_OK;
}

std::vector<std::int32_t> SoundFileEncoder::SettingChoices(SoundFileType type, std::uint32_t rate) {
  switch (type) {
  case SoundFileType::Flac:
    return {0, 1, 2, 3, 4, 5, 6, 7, 8};
  case SoundFileType::Vorbis:
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  case SoundFileType::Opus:
    return {16, 24, 32, 48, 64, 96, 128, 160, 192, 256};
  case SoundFileType::Mp3:
    break;
  }
  const auto kbps = platform::CodecFormats::Mp3Bitrates(rate);
  return {kbps.begin(), kbps.end()};
}

bool SoundFileEncoder::IsSetting(SoundFileType type, std::int32_t value) {
  // MP3's bit rates are those of its three versions, which these rates span.
  for (const std::uint32_t rate : {8000u, 22050u, 44100u}) {
    const auto choices = SettingChoices(type, rate);
    if (std::find(choices.begin(), choices.end(), value) != choices.end()) return true;
  }
  return false;
}

std::string SoundFileEncoder::SettingLabel(SoundFileType type) {
  switch (type) {
  case SoundFileType::Flac:
    return "Compression level";
  case SoundFileType::Vorbis:
    return "Quality";
  case SoundFileType::Opus:
  case SoundFileType::Mp3:
    break;
  }
  return "Bit rate";
}

std::string SoundFileEncoder::SettingText(SoundFileType type, std::int32_t value) {
  const std::string number = std::to_string(value);
  switch (type) {
  case SoundFileType::Flac:
    return number + (value == 0 ? " (fastest)" : value == 8 ? " (smallest)" : "");
  case SoundFileType::Vorbis:
    return number + (value == 0 ? " (smallest)" : value == 10 ? " (best)" : "");
  case SoundFileType::Opus:
  case SoundFileType::Mp3:
    break;
  }
  return number + " kbit/s";
}

std::string SoundFileEncoder::FollowCapture(std::int32_t rate, std::int16_t channels) {
  if (writer_->IsOpen() || rate < 1 || channels < 1) return {};
  const auto capture = WaveFormat::MakePcm(static_cast<std::uint32_t>(rate),
                                           static_cast<std::uint16_t>(channels), 16);
  if (channels > 2) return "cannot be made from " + FormatFollower::Describe(capture);
  if (type_ == SoundFileType::Mp3) {
    const std::uint32_t kbps = NearestMp3Bitrate(capture.samplesPerSec, setting_);
    if (kbps == 0) return "cannot be made from " + FormatFollower::Describe(capture);
    setting_ = static_cast<std::int32_t>(kbps);
  }
  capture_ = capture;
  return {};
}

std::string SoundFileEncoder::FormatID() const {
  const std::string channels = platform::FormatDescription::Channels(capture_.channels);
  switch (type_) {
  case SoundFileType::Flac:
    return platform::FormatDescription::Sampled(capture_.samplesPerSec, 16, capture_.channels);
  case SoundFileType::Vorbis:
    return "quality " + std::to_string(setting_) + " " + channels;
  case SoundFileType::Opus:
    return std::to_string(setting_) + " kbit/s " + channels + " (" +
           platform::FormatDescription::Rate(kOpusRate) + ")";
  case SoundFileType::Mp3:
    return std::to_string(setting_) + " kbit/s " + channels;
  }
  return {};
}

std::string SoundFileEncoder::TitleOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  // A name that is all extension (".flac") keeps it as its title.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

std::string SoundFileEncoder::IsoDate(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // %z gives +0100; ISO 8601's extended form, which the date is in, wants +01:00. The text is
  // built by appending, which GCC 12 at -O3 does not misread as an overlapping copy.
  if (length < 5) return std::string(text, length);
  std::string date(text, length - 2);
  date += ':';
  date.append(text + length - 2, 2);
  return date;
}

} // namespace corbelle
