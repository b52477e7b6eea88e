#pragma once

#include "encoder/EncoderWAV.h"
#include "encoder/FileType.h"
#include "encoder/OutputChoice.h"
#include "encoder/SoundFileEncoder.h"
#include "encoder/TakeEncoder.h"

#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// The encoder the recording controller talks to: the file's extension decides whether the take
// goes to the WAV encoder or the sound-file encoder (FLAC, Ogg Vorbis, Opus, MP3), and the type
// chosen in the save dialog decides for a name without a known one. The output views (format
// box, chooser, file size) are those of the chosen type. Without a sound-file encoder every take
// is WAV.
class FileTypeEncoder : public TakeEncoder, public OutputChoice {
public:
  FileTypeEncoder(std::unique_ptr<EncoderWAV> wav, std::unique_ptr<SoundFileEncoder> sound);
  FileTypeEncoder(const FileTypeEncoder&) = delete;
  FileTypeEncoder& operator=(const FileTypeEncoder&) = delete;

  // The types this encoder writes, in the save dialog's order.
  std::vector<FileType> Types() const;
  // The type of the next take; a type this encoder cannot write is ignored. Each sound-file
  // type keeps its own setting (SoundFileEncoder::SetType). The type stays while a take is being
  // written.
  void ChooseType(const FileType& type);
  const FileType& ChosenType() const { return chosen_; }
  EncoderWAV& Wav() { return *wav_; }
  // Nothing when the encoder writes WAV only.
  SoundFileEncoder* Sound() { return sound_.get(); }

  std::int32_t Encoder_EncoderInit(const WaveFormat& input, const std::string& name) override;
  std::int32_t Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                     std::unique_ptr<platform::File> file) override;
  std::int32_t Encoder_Encode(const void* data, std::int32_t length, std::int32_t& used) override;
  std::int32_t Encoder_EncoderClose() override;
  std::int32_t Encoder_ContinueIn(const std::string& name) override;
  bool IsOpen() const override { return open_; }
  void SetPartLimit(std::uint64_t bytes) override {
    wav_->SetPartLimit(bytes);
    if (sound_) sound_->SetPartLimit(bytes);
  }
  void CapturedAt(std::chrono::system_clock::time_point moment) override {
    if (sound_) sound_->CapturedAt(moment);
  }
  void AddMarker(const Marker& marker) override { ChosenEncoder().AddMarker(marker); }
  // Both hear it, so the type chosen at the start has it.
  void CapturedFormat(SampleFormat captured) override {
    wav_->CapturedFormat(captured);
    if (sound_) sound_->CapturedFormat(captured);
  }
  void LimitEndsTake(bool ends) override {
    if (sound_) sound_->LimitEndsTake(ends);
  }
  std::uint64_t SmallestFile(const std::string& name, const WaveFormat& input,
                             std::uint64_t blockBytes) const override;
  std::string Misfit(const WaveFormat& capture) const override;
  const std::string& LastReason() const override;

  std::string Encoder_Description() const override { return Chosen().Encoder_Description(); }
  std::string Encoder_Extension() const override { return Chosen().Encoder_Extension(); }
  std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, std::uintptr_t owner,
                            const std::string& title) override;
  std::string FollowCapture(std::int32_t rate, std::int16_t channels) override;
  std::string FormatTag() const override { return Chosen().FormatTag(); }
  std::string FormatID() const override { return Chosen().FormatID(); }
  // The WAV output format's, or the chosen sound-file type's at its depth.
  SampleFormat TakeSampleFormat() const override { return Chosen().TakeSampleFormat(); }
  std::uint64_t FileBytes() const override { return Chosen().FileBytes(); }
  std::uint64_t LastFileBytes() const override;
  // The remembered format record is the WAV type's: the sound-file types start from their
  // default setting.
  std::vector<std::uint8_t> FormatRecord() const override { return wav_->FormatRecord(); }
  void SetFormat(const void* record, std::int32_t length, const std::string& id,
                 const std::string& tag) override {
    wav_->SetFormat(record, length, id, tag);
  }
  void SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& id,
                    const std::string& tag) override {
    wav_->SetPCMFormat(rate, channels, id, tag);
  }

private:
  const OutputChoice& Chosen() const;
  OutputChoice& Chosen();
  TakeEncoder& ChosenEncoder();

  std::unique_ptr<EncoderWAV> wav_;
  std::unique_ptr<SoundFileEncoder> sound_;
  FileType chosen_ = FileType::Wav();
  bool open_ = false;
};

} // namespace corbelle
