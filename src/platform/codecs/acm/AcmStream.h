#pragma once

#include "platform/codecs/acm/AcmStreamHeader.h"

#include <cstdint>

namespace corbelle::platform {

// Results of the conversion calls: 0 is success.
enum AcmStatus : int {
  kAcmOk = 0,
  kAcmNotPossible = 1, // no conversion between the two formats
  kAcmInvalid = 2,     // a header or length the stream cannot take
  kAcmUnprepared = 3,  // the header was not prepared on this stream
  kAcmBusy = 4,        // a header is still prepared
  kAcmFailed = 5,      // the codec failed
};

// Conversion flags.
constexpr unsigned kAcmConvertBlockAlign = 0x4; // produce whole destination blocks only
constexpr unsigned kAcmConvertEnd = 0x20;       // hand out everything held, padding the last block

// An open conversion stream from one wave format into another. Synchronous: a conversion is done
// when Convert returns. Destruction releases a stream that was not closed.
class AcmStream {
public:
  virtual ~AcmStream() = default;

  // The destination bytes that sourceBytes of source may produce at most.
  virtual AcmStatus Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) = 0;
  virtual AcmStatus Prepare(AcmStreamHeader& header) = 0;
  virtual AcmStatus Unprepare(AcmStreamHeader& header) = 0;
  // Converts header.sourceLength bytes; sets sourceLengthUsed and destinationLengthUsed. Source
  // bytes left unused (part of a block) are the caller's to present again.
  virtual AcmStatus Convert(AcmStreamHeader& header, unsigned flags) = 0;
  virtual AcmStatus Close() = 0;
};

} // namespace corbelle::platform
