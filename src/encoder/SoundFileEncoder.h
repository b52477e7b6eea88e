#pragma once

#include "common/SampleFormat.h"
#include "encoder/DepthConverter.h"
#include "encoder/FileType.h"
#include "encoder/OutputChoice.h"
#include "encoder/PartSizeForecast.h"
#include "encoder/PcmResampler.h"
#include "encoder/TakeEncoder.h"
#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/soundfile/SettingChooser.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"
#include "platform/system/file/FileSystem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// Writes the take as a file of a sound-file type (FileType's rows: FLAC, Ogg Vorbis, Opus, MP3)
// through a sound-file writer, tagged with its title (the file's name without extension), its
// start and the program. A type of a fixed rate (Opus's 48000 Hz) is resampled on the way. These
// types describe any length; a part limit is kept by forecasting each file's size
// (PartSizeForecast). A 16-bit take's samples go to the writer as they are; a wide take's float
// samples go to the lossy codecs as they are, and into a FLAC file's 16 or 24 bits through a
// DepthConverter (dithered where the take was captured at more bits than the file holds).
class SoundFileEncoder : public TakeEncoder, public OutputChoice {
public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  SoundFileEncoder(std::shared_ptr<platform::FileSystem> files, std::shared_ptr<platform::Acm> acm,
                   std::shared_ptr<platform::SoundFileWriter> writer);
  // A chooser for SelectFormat; without one SelectFormat cancels.
  SoundFileEncoder(std::shared_ptr<platform::FileSystem> files, std::shared_ptr<platform::Acm> acm,
                   std::shared_ptr<platform::SoundFileWriter> writer,
                   std::shared_ptr<platform::SettingChooser> chooser);
  ~SoundFileEncoder() override;
  SoundFileEncoder(const SoundFileEncoder&) = delete;
  SoundFileEncoder& operator=(const SoundFileEncoder&) = delete;

  // The type and its setting for the next take. Each type keeps its own setting: the one it had
  // when another type was chosen, its default before any was given.
  void SetType(platform::SoundFileType type);
  void SetSetting(std::int32_t setting) { setting_ = setting; }
  platform::SoundFileType Type() const { return type_; }
  std::int32_t Setting() const { return setting_; }
  // The bits a sample of the next take's file holds, where the type has a choice (FLAC: 16 or
  // 24), kept for each type as its setting is; false, and nothing changed, for a depth the type
  // does not hold.
  bool SetBits(std::uint16_t bits);
  std::uint16_t Bits() const { return bits_; }
  std::uint16_t BitsOf(platform::SoundFileType type) const;
  bool SetBitsOf(platform::SoundFileType type, std::uint16_t bits);
  // Any type's setting, the chosen one's included (a remembered setting).
  std::int32_t SettingOf(platform::SoundFileType type) const;
  void SetSettingOf(platform::SoundFileType type, std::int32_t setting);
  // Where a file's date comes from when no capture moment is given; the system clock unless a
  // test sets another.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // The input is 16-bit PCM, or a wide take's 32-bit float (TakeFormat::Blocks). The new file
  // takes the name's place at the first block; until then the name is as it was.
  std::int32_t Encoder_EncoderInit(const WaveFormat& input, const std::string& name) override;
  std::int32_t Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                     std::unique_ptr<platform::File> file) override;
  std::int32_t Encoder_Encode(const void* data, std::int32_t length, std::int32_t& used) override;
  std::int32_t Encoder_EncoderClose() override;
  // Each file is a stream of its own: the take goes on in a new one from the next sample.
  std::int32_t Encoder_ContinueIn(const std::string& name) override;
  bool IsOpen() const override { return writer_->IsOpen(); }
  // At the frame of the file's own rate (Opus's 48 kHz).
  void AddMarker(const Marker& marker) override;
  // A block the forecast puts past the limit is taken as far as it fits (used) and the rest
  // refused with ENC_PARTLIMIT, unless it is the file's first.
  void SetPartLimit(std::uint64_t bytes) override { partLimit_ = bytes; }
  // Each file is dated by its first frame.
  void CapturedAt(std::chrono::system_clock::time_point moment) override { capturedAt_ = moment; }
  // A take's own size holds the first block of a file to the forecast too.
  void LimitEndsTake(bool ends) override { forecast_.HoldFirstBlock(ends); }
  std::string Misfit(const WaveFormat& capture) const override;
  // A float input of a take said to be 16-bit is taken as float.
  void CapturedFormat(SampleFormat captured) override { captured_ = captured; }
  // The row's, for a file of the type at the chosen depth.
  SampleFormat TakeSampleFormat() const override;
  // The system's reason the file could not be created or took no more ("No space left on
  // device"); "" for a codec's own failure.
  const std::string& LastReason() const override { return lastReason_; }

  std::string Encoder_Description() const override { return Row().name; }
  std::string Encoder_Extension() const override { return Row().extension; }
  // The chooser of the type's setting, "Select Opus output format", listing its choices at rate
  // and channels (MP3's bit rates depend on the rate), and FLAC's depths beside them;
  // ENC_CANCELLED leaves the setting and the depth as they were.
  std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, std::uintptr_t owner,
                            const std::string& title) override;
  std::string FollowCapture(std::int32_t rate, std::int16_t channels) override;
  std::string FormatTag() const override { return Row().name; }
  // "44.1 kHz 24 Bit Stereo", "96 kbit/s Stereo (48 kHz)", "quality 5 Stereo".
  std::string FormatID() const override;
  std::uint64_t FileBytes() const override { return writer_->IsOpen() ? writer_->Bytes() : 0; }
  // The writer's count after its close.
  std::uint64_t LastFileBytes() const override { return lastFileBytes_; }
  // A sound-file type's setting is not a wave format record: nothing is remembered, and a
  // remembered WAV record leaves the setting as it is.
  std::vector<std::uint8_t> FormatRecord() const override { return {}; }
  void SetFormat(const void*, std::int32_t, const std::string&, const std::string&) override {}
  void SetPCMFormat(std::int32_t, std::int16_t, const std::string&, const std::string&) override {}

  // The title a file of that name gets: the name without its folder and extension.
  static std::string TitleOf(const std::string& name);
  // The moment as ISO 8601 in local time with its offset: "2026-12-16T18:30:05+01:00".
  static std::string IsoDate(std::chrono::system_clock::time_point moment);
  // The rate written for a capture of that rate.
  std::uint32_t FileRate(std::uint32_t captureRate) const;
  std::size_t MarkerRoom() const;

private:
  // What a type keeps while another is chosen.
  struct Choice {
    std::int32_t setting;
    std::uint16_t bits;
  };

  const FileType& Row() const { return FileType::Of(type_); }
  static Choice DefaultOf(platform::SoundFileType type);
  // The record of the file's samples at the capture's rate and channels: PCM of the chosen bits.
  WaveFormat FileSamples() const;
  std::int32_t Open(const WaveFormat& input, const std::string& name, bool newTake,
                    std::unique_ptr<platform::File> given = nullptr);
  // Whole frames of the input's samples (after resampling).
  std::int32_t Write(std::span<const std::uint8_t> bytes);
  platform::SoundFileWriter::Status WriteFloats(const float* samples, std::int64_t frames);
  // Of frames of the input, those the file takes before the forecast passes the part limit.
  std::size_t FramesThatFit(std::size_t frames);

  std::shared_ptr<platform::FileSystem> files_;
  std::shared_ptr<platform::Acm> acm_;
  std::shared_ptr<platform::SoundFileWriter> writer_;
  std::shared_ptr<platform::SettingChooser> chooser_;
  Clock clock_ = [] { return std::chrono::system_clock::now(); };

  platform::SoundFileType type_ = platform::SoundFileType::Flac;
  std::int32_t setting_ = FileType::Of(platform::SoundFileType::Flac).setting.byDefault;
  std::uint16_t bits_ = 16;
  std::map<platform::SoundFileType, Choice> kept_; // of the types not chosen
  SampleFormat captured_ = SampleFormat::S16;
  bool floatInput_ = false;                 // of the file open
  std::optional<DepthConverter> converter_; // a float input into a FLAC file's integers
  std::vector<std::uint8_t> converted_;
  std::vector<std::int32_t> integers_;
  WaveFormat capture_ = WaveFormat::MakePcm(44100, 2, 16);
  WaveFormat input_; // of the file open
  PcmResampler resampler_;
  PartSizeForecast forecast_;
  std::uint64_t partLimit_ = 0;
  std::uint64_t lastFileBytes_ = 0; // of the file closed last
  std::optional<std::chrono::system_clock::time_point>
      capturedAt_;     // of the next block's first frame
  bool dated_ = false; // the open file has its date
  std::unique_ptr<platform::FileReplacement> output_;
  std::string lastReason_;
  bool resampling_ = false;
  std::uint16_t channels_ = 2;
};

} // namespace corbelle
