/*
 * Routes the calls of a take to one of two encoders, picked by chosen_: WAV goes to wav_, the
 * other types to sound_. An init closes what was open, lets the name's extension pick the type and
 * hands the file on; encode, continue and close then follow the same choice. open_ tells whether a
 * file is being written and freezes the type meanwhile, so a take stays with the encoder that
 * began it.
 */
#include "encoder/FileTypeEncoder.h"

namespace corbelle {

FileTypeEncoder::FileTypeEncoder(std::unique_ptr<EncoderWAV> wav,
                                 std::unique_ptr<SoundFileEncoder> sound)
    : wav_(std::move(wav)), sound_(std::move(sound)) {}

std::vector<FileType> FileTypeEncoder::Types() const {
  if (sound_) return FileType::All();
  return {FileType::Wav()};
}

void FileTypeEncoder::ChooseType(const FileType& type) {
  // Refusing the other types while sound_ is null keeps chosen_ at WAV then, and that is what lets
  // the selectors below dereference sound_ unchecked.
  if (open_ || type == chosen_ || (!type.IsWav() && !sound_)) return;
  chosen_ = type;
  if (type.sound) sound_->SetType(*type.sound);
}

std::int32_t FileTypeEncoder::Encoder_EncoderInit(const WaveFormat& input,
                                                  const std::string& name) {
  return Encoder_EncoderInitIn(input, name, nullptr);
}

std::int32_t FileTypeEncoder::Encoder_EncoderInitIn(const WaveFormat& input,
                                                    const std::string& name,
                                                    std::unique_ptr<platform::File> file) {
  // The name's extension is what players go by, so it wins over the type chosen before.
  Encoder_EncoderClose();
  // The close has to come first: it must reach the encoder of the previous file, and it clears
  // open_, without which ChooseType would ignore the name's type.
  if (const auto type = FileType::OfName(name)) ChooseType(*type);
  const std::int32_t result = ChosenEncoder().Encoder_EncoderInitIn(input, name, std::move(file));
  open_ = result == ENC_OK;
  return result;
}

std::int32_t FileTypeEncoder::Encoder_Encode(const void* data, std::int32_t length,
                                             std::int32_t& used) {
  return ChosenEncoder().Encoder_Encode(data, length, used);
}

std::int32_t FileTypeEncoder::Encoder_EncoderClose() {
  open_ = false;
  return ChosenEncoder().Encoder_EncoderClose();
}

std::int32_t FileTypeEncoder::Encoder_ContinueIn(const std::string& name) {
  const std::int32_t result = ChosenEncoder().Encoder_ContinueIn(name);
  // The encoder is asked, not the result: a continue may report the closed part's error although
  // the next part is open and taking blocks.
  open_ = ChosenEncoder().IsOpen();
  return result;
}

std::string FileTypeEncoder::Misfit(const WaveFormat& capture) const {
  return chosen_.IsWav() ? wav_->Misfit(capture) : sound_->Misfit(capture);
}

std::uint64_t FileTypeEncoder::LastFileBytes() const {
  return chosen_.IsWav() ? wav_->LastFileBytes() : sound_->LastFileBytes();
}

// The type the name would give the take, as Encoder_EncoderInit chooses it.
std::uint64_t FileTypeEncoder::SmallestFile(const std::string& name, const WaveFormat& input,
                                            std::uint64_t blockBytes) const {
  // A name without a known extension goes by the chosen type. Without sound_ a compressed
  // extension is still measured as WAV, because ChooseType would refuse it.
  const FileType type = FileType::OfName(name).value_or(chosen_);
  if (sound_ && !type.IsWav()) return sound_->SmallestFile(name, input, blockBytes);
  return wav_->SmallestFile(name, input, blockBytes);
}

const std::string& FileTypeEncoder::LastReason() const {
  return chosen_.IsWav() ? wav_->LastReason() : sound_->LastReason();
}

std::int32_t FileTypeEncoder::SelectFormat(std::int32_t rate, std::int16_t channels,
                                           std::uintptr_t owner, const std::string& title) {
  return Chosen().SelectFormat(rate, channels, owner, title);
}

std::string FileTypeEncoder::FollowCapture(std::int32_t rate, std::int16_t channels) {
  // Both follow, so switching the type later finds each at the capture it will record.
  if (sound_ && !chosen_.IsWav()) wav_->FollowCapture(rate, channels);
  // The answer of the encoder not chosen is dropped; only the chosen one's reason is returned.
  if (sound_ && chosen_.IsWav()) sound_->FollowCapture(rate, channels);
  return Chosen().FollowCapture(rate, channels);
}

const OutputChoice& FileTypeEncoder::Chosen() const {
  if (chosen_.IsWav()) return *wav_;
  return *sound_;
}

OutputChoice& FileTypeEncoder::Chosen() {
  if (chosen_.IsWav()) return *wav_;
  return *sound_;
}

TakeEncoder& FileTypeEncoder::ChosenEncoder() {
  if (chosen_.IsWav()) return *wav_;
  return *sound_;
}

} // namespace corbelle
