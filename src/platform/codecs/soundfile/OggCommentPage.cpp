/*
 * Takes apart an Ogg page that carries one whole comment packet and builds the same page again
 * with other comments. Read checks the page and keeps copies of its header and body; With works on
 * fresh copies of those, so one object serves for repeated rewrites. The body's size never
 * changes, so the segment table in the kept header stays right and the new page covers exactly the
 * old one's bytes.
 */
#include "platform/codecs/soundfile/OggCommentPage.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

namespace {

constexpr std::size_t kFixedHeader = 27; // "OggS" up to the segment count
constexpr std::uint8_t kContinued = 0x01;

} // namespace

std::optional<std::size_t> OggCommentPage::PageLength(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFixedHeader || std::memcmp(bytes.data(), "OggS", 4) != 0) return {};
  const std::size_t segments = bytes[26];
  if (bytes.size() < kFixedHeader + segments) return {};
  std::size_t body = 0;
  for (std::size_t i = 0; i < segments; ++i)
    body += bytes[kFixedHeader + i];
  const std::size_t length = kFixedHeader + segments + body;
  if (bytes.size() < length) return {};
  return length;
}

std::optional<OggCommentPage> OggCommentPage::Read(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t at, std::string_view prefix,
                                                   bool framingBit) {
  const auto length = PageLength(bytes);
  if (!length) return {};
  const std::size_t segments = bytes[26];
  const std::size_t headerLength = kFixedHeader + segments;
  // One packet, begun on this page and ended on it.
  if ((bytes[5] & kContinued) != 0 || segments == 0) return {};
  // A packet ends at its first segment shorter than 255 bytes, so 255s and then one smaller value
  // mean exactly one packet: 600 bytes are 255, 255, 90.
  for (std::size_t i = 0; i + 1 < segments; ++i)
    if (bytes[kFixedHeader + i] != 255) return {};
  if (bytes[kFixedHeader + segments - 1] == 255) return {};
  OggCommentPage page;
  page.at_ = at;
  page.header_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(headerLength));
  page.body_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerLength),
                    bytes.begin() + static_cast<std::ptrdiff_t>(*length));
  if (page.body_.size() < prefix.size() + (framingBit ? 1 : 0) ||
      std::memcmp(page.body_.data(), prefix.data(), prefix.size()) != 0)
    return {};
  page.prefix_ = prefix.size();
  page.framingBit_ = framingBit;
  // Includes the bytes the present comments take, since With replaces the whole list: a 600-byte
  // Vorbis body less 7 of prefix and 1 of framing leaves 592.
  page.room_ = page.body_.size() - prefix.size() - (framingBit ? 1 : 0);
  const auto list = VorbisComments::Parse(std::span(page.body_).subspan(prefix.size()));
  if (!list) return {};
  page.comments_ = *list;
  return page;
}

std::optional<std::vector<std::uint8_t>>
OggCommentPage::With(const VorbisComments& comments) const {
  const auto list = comments.Serialize();
  if (list.size() > room_) return {};
  std::vector<std::uint8_t> header = header_;
  std::vector<std::uint8_t> body(body_.size(), 0);
  std::copy(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(prefix_), body.begin());
  std::copy(list.begin(), list.end(), body.begin() + static_cast<std::ptrdiff_t>(prefix_));
  // The room leaves this byte out, so it fits even after a list that fills the room.
  if (framingBit_) body[prefix_ + list.size()] = 1;
  ogg_page page{header.data(), static_cast<long>(header.size()), body.data(),
                static_cast<long>(body.size())};
  // The checksum covers header and body, so it is set once both are final.
  ogg_page_checksum_set(&page);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

} // namespace corbelle::platform
