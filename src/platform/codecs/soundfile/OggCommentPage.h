#pragma once

#include "platform/codecs/soundfile/VorbisComments.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corbelle::platform {

// The Ogg page that holds a stream's comment packet alone (Vorbis's "\x03vorbis", Opus's
// "OpusTags"), as it was written, so that the comments can be written over it in place: the same
// packet length, the comments followed by zeros where they are fewer (after the framing bit for
// Vorbis), the page's checksum made anew. The zeros are the room a writer reserved for markers;
// Vorbis readers stop at the framing bit, and Opus's header says padding may follow.
class OggCommentPage {
public:
  // The page that begins at bytes' start (at in the file) when it holds one whole packet that
  // begins with prefix and whose comments parse; a Vorbis packet ends with its framing bit.
  static std::optional<OggCommentPage> Read(std::span<const std::uint8_t> bytes, std::uint64_t at,
                                            std::string_view prefix, bool framingBit);
  // The length of a whole page at bytes' start, or nothing.
  static std::optional<std::size_t> PageLength(std::span<const std::uint8_t> bytes);

  std::uint64_t At() const { return at_; }
  const VorbisComments& Comments() const { return comments_; }
  // The bytes the comments may take in the packet.
  std::size_t Room() const { return room_; }
  // The whole page with these comments; nothing when they take more than the room.
  std::optional<std::vector<std::uint8_t>> With(const VorbisComments& comments) const;

private:
  std::uint64_t at_ = 0;
  std::vector<std::uint8_t> header_;
  std::vector<std::uint8_t> body_;
  std::size_t prefix_ = 0;
  bool framingBit_ = false;
  std::size_t room_ = 0;
  VorbisComments comments_;
};

} // namespace corbelle::platform
