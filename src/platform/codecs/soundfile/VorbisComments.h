#pragma once

#include "common/Marker.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle::platform {

// The list of "NAME=value" comments that FLAC, Ogg Vorbis and Opus files carry: a vendor string
// and the comments, each length-first (32-bit, little-endian). A take's markers are chapters in
// it, as players and ffprobe read them: CHAPTER001=00:01:23.456 and CHAPTER001NAME=Marker 1.
struct VorbisComments {
  std::string vendor;
  std::vector<std::string> comments;

  // The list at the start of bytes; nothing when it does not hold one whole.
  static std::optional<VorbisComments> Parse(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> Serialize() const;
  std::size_t SerializedSize() const;
  // Drops the comments whose value is that one (the room a writer reserved with it).
  void DropValue(const std::string& value);
  // The markers as chapters at rate, in their order, as many as the serialized list can take
  // and stay within room bytes; how many it took.
  std::size_t AddChapters(const std::vector<Marker>& markers, std::uint32_t rate, std::size_t room);
  // The chapters among the comments as markers at rate, in their numbers' order; a chapter
  // without a name is named by its number ("Chapter 3"), one whose time does not parse is left
  // out. The names are matched in any case, as readers match them.
  std::vector<Marker> Chapters(std::uint32_t rate) const;
  // "00:01:23.456" for the frame at rate, the milliseconds cut.
  static std::string ChapterTime(std::int64_t frame, std::uint32_t rate);
};

} // namespace corbelle::platform
