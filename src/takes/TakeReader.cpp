/*
 * Reads a take's parts as one run of frames, with one part open at a time. Seek picks the part and
 * the place in it, and Read moves on through OpenPart when a part runs out. Seek must come first:
 * without an open reader_, Read returns 0.
 */
#include "takes/TakeReader.h"

namespace corbelle {

TakeReader::TakeReader(platform::SoundDecoder& decoder, const Take& take)
    : decoder_(decoder), take_(take) {}

bool TakeReader::OpenPart(std::size_t part, std::string& reason) {
  reader_.reset();
  part_ = part;
  // Past the last part is the end, not a failure: true with no reader, which is why Read tests
  // reader_ as well.
  if (part >= take_.parts.size()) return true;
  reader_ = decoder_.Open(take_.parts[part], reason);
  if (reader_ == nullptr) return false;
  // A part at another rate or channel count than the first would play as noise.
  if (reader_->Info().channels != take_.channels || reader_->Info().rate != take_.rate) {
    reason = take_.parts[part] + " is not in the format of the take's first part";
    reader_.reset();
    return false;
  }
  return true;
}

bool TakeReader::Seek(std::int64_t frame, std::string& reason) {
  std::string why;
  for (std::size_t part = 0; part < take_.parts.size(); ++part) {
    if (!OpenPart(part, reason)) return false;
    const std::int64_t frames = reader_->Info().frames;
    // With parts of 100 and 50 frames, frame 120 becomes 20 in the second; 200 becomes 100 and is
    // held to 50, its end.
    if (frame < frames || part + 1 == take_.parts.size()) {
      if (reader_->Seek(std::min(frame, frames))) return true;
      reason = "cannot go to that place in " + take_.parts[part];
      return false;
    }
    frame -= frames;
  }
  return OpenPart(take_.parts.size(), reason);
}

std::size_t TakeReader::Read(std::span<float> out) {
  const std::size_t wanted = out.size() / std::max<std::uint16_t>(take_.channels, 1);
  std::size_t filled = 0;
  while (filled < wanted && reader_ != nullptr) {
    filled += reader_->Read(out.subspan(filled * take_.channels));
    std::string reason;
    if (filled < wanted && (!OpenPart(part_ + 1, reason) || reader_ == nullptr)) break;
  }
  return filled;
}

} // namespace corbelle
