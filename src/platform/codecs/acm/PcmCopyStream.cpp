/*
 * Copies whole blocks unchanged and pads a partial last block with zeros when the end flag is set.
 */
#include "platform/codecs/acm/PcmCopyStream.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

AcmStatus PcmCopyStream::Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) {
  // Rounds up to leave room for the padded block: 10 bytes in blocks of 4 need 12.
  destinationBytes = (sourceBytes + block_ - 1) / block_ * block_;
  return kAcmOk;
}

AcmStatus PcmCopyStream::Transform(std::span<const std::uint8_t> source,
                                   std::span<std::uint8_t> destination, unsigned flags,
                                   std::uint32_t& sourceUsed, std::uint32_t& destinationUsed) {
  const std::size_t whole = source.size() / block_ * block_;
  const std::size_t room = destination.size() / block_ * block_;
  std::size_t copied = std::min(whole, room);
  if (copied > 0) std::memcpy(destination.data(), source.data(), copied);
  std::size_t taken = copied;
  const std::size_t rest = source.size() - whole;
  // Without the end flag or a free block, the rest is not counted as used and stays with the
  // caller. With both, 10 source bytes report 10 used and 12 written.
  if ((flags & kAcmConvertEnd) != 0 && copied == whole && rest > 0 && room > copied) {
    std::memcpy(destination.data() + copied, source.data() + whole, rest);
    std::memset(destination.data() + copied + rest, 0, block_ - rest);
    copied += block_;
    taken += rest;
  }
  sourceUsed = static_cast<std::uint32_t>(taken);
  destinationUsed = static_cast<std::uint32_t>(copied);
  return kAcmOk;
}

} // namespace corbelle::platform
