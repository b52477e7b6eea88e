/*
 * Guards a conversion with a stamp in its header: Prepare records this stream and the buffers, and
 * Convert and Unprepare compare the header with that record before acting. The count of prepared
 * headers holds Close back until each is unprepared, and a closed stream prepares no more, so
 * Convert needs no check of its own for closing.
 */
#include "platform/codecs/acm/AcmStreamBase.h"

namespace corbelle::platform {

namespace {

// A null buffer of length 0 passes, so a header can be prepared without any source.
bool BufferMissing(const std::uint8_t* buffer, std::uint32_t length) {
  return buffer == nullptr && length > 0;
}

} // namespace

bool AcmStreamBase::PreparedHere(const AcmStreamHeader& header) const {
  return header.preparedBy == this && header.source == header.preparedSource &&
         header.destination == header.preparedDestination;
}

AcmStatus AcmStreamBase::Prepare(AcmStreamHeader& header) {
  if (closed_) return kAcmInvalid;
  if (header.preparedBy != nullptr) return kAcmBusy;
  if (BufferMissing(header.source, header.sourceLength) ||
      BufferMissing(header.destination, header.destinationLength))
    return kAcmInvalid;
  header.preparedBy = this;
  header.preparedSource = header.source;
  header.preparedSourceLength = header.sourceLength;
  header.preparedDestination = header.destination;
  header.preparedDestinationLength = header.destinationLength;
  ++preparedHeaders_;
  return kAcmOk;
}

AcmStatus AcmStreamBase::Unprepare(AcmStreamHeader& header) {
  if (header.preparedBy != this) return kAcmUnprepared;
  // The lengths must equal the prepared ones, so a caller that shortened sourceLength for a
  // conversion restores it first.
  if (!PreparedHere(header) || header.sourceLength != header.preparedSourceLength ||
      header.destinationLength != header.preparedDestinationLength)
    return kAcmInvalid;
  header.preparedBy = nullptr;
  --preparedHeaders_;
  return kAcmOk;
}

AcmStatus AcmStreamBase::Convert(AcmStreamHeader& header, unsigned flags) {
  header.sourceLengthUsed = 0;
  header.destinationLengthUsed = 0;
  if (header.preparedBy != this) return kAcmUnprepared;
  // Shorter is fine, longer is not: prepared with 4096 source bytes, a header may convert 1000 but
  // not 5000.
  if (!PreparedHere(header) || header.sourceLength > header.preparedSourceLength ||
      header.destinationLength > header.preparedDestinationLength)
    return kAcmInvalid;
  return Transform({header.source, header.sourceLength},
                   {header.destination, header.destinationLength}, flags, header.sourceLengthUsed,
                   header.destinationLengthUsed);
}

AcmStatus AcmStreamBase::Close() {
  if (preparedHeaders_ > 0) return kAcmBusy;
  closed_ = true;
  return kAcmOk;
}

} // namespace corbelle::platform
