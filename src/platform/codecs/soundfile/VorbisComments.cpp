/*
 * Converts a comment list to and from its length-first bytes, and markers to and from chapter
 * comments in it. Parse walks the bytes with one offset that the read helpers advance, and
 * Serialize writes the same layout back. AddChapters measures with SerializedSize so that the
 * serialized list fits the room, and Chapters reads back what it added, to the millisecond.
 */
#include "platform/codecs/soundfile/VorbisComments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace corbelle::platform {

namespace {

// Shifting makes the order independent of the machine's own: 0x0102 goes out as 02 01 00 00. Bits
// above the 32nd are dropped.
void Put32(std::vector<std::uint8_t>& out, std::size_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::optional<std::uint32_t> Get32(std::span<const std::uint8_t> bytes, std::size_t& at) {
  // at moves only after a successful read, so it never passes the end of bytes.
  if (bytes.size() < at + 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  at += 4;
  return value;
}

std::optional<std::string> GetString(std::span<const std::uint8_t> bytes, std::size_t& at) {
  const auto length = Get32(bytes, at);
  // Subtracting cannot wrap, because Get32 left at within bytes; at + *length could, where size_t
  // has 32 bits.
  if (!length || bytes.size() - at < *length) return std::nullopt;
  std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + *length));
  at += *length;
  return text;
}

} // namespace

std::optional<VorbisComments> VorbisComments::Parse(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  VorbisComments list;
  const auto vendor = GetString(bytes, at);
  const auto count = Get32(bytes, at);
  // When the vendor fails, count was read from a meaningless place, so both are checked before
  // either is used.
  if (!vendor || !count) return std::nullopt;
  list.vendor = *vendor;
  // The count comes from the file, so nothing is reserved by it; one that is too large ends at the
  // first comment that cannot be read. Bytes after the last comment are ignored.
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto comment = GetString(bytes, at);
    if (!comment) return std::nullopt;
    list.comments.push_back(std::move(*comment));
  }
  return list;
}

std::vector<std::uint8_t> VorbisComments::Serialize() const {
  std::vector<std::uint8_t> out;
  out.reserve(SerializedSize());
  Put32(out, vendor.size());
  out.insert(out.end(), vendor.begin(), vendor.end());
  Put32(out, comments.size());
  for (const std::string& comment : comments) {
    Put32(out, comment.size());
    out.insert(out.end(), comment.begin(), comment.end());
  }
  return out;
}

std::size_t VorbisComments::SerializedSize() const {
  // The 8 are two 32-bit fields, the vendor's length and the number of comments; each comment adds
  // 4 for its own length.
  std::size_t size = 8 + vendor.size();
  for (const std::string& comment : comments)
    size += 4 + comment.size();
  return size;
}

void VorbisComments::DropValue(const std::string& value) {
  comments.erase(std::remove_if(comments.begin(), comments.end(),
                                [&value](const std::string& comment) {
                                  const auto is = comment.find('=');
                                  // The whole value must match, case included; a comment without
                                  // "=" stays.
                                  return is != std::string::npos && comment.substr(is + 1) == value;
                                }),
                 comments.end());
}

std::size_t VorbisComments::AddChapters(const std::vector<Marker>& markers, std::uint32_t rate,
                                        std::size_t room) {
  std::size_t size = SerializedSize();
  std::size_t taken = 0;
  for (const Marker& marker : markers) {
    char number[16];
    std::snprintf(number, sizeof number, "CHAPTER%03zu", taken + 1);
    std::string time = std::string(number) + "=" + ChapterTime(marker.frame, rate);
    std::string name = std::string(number) + "NAME=" + marker.text;
    // The 8 are the length fields of the two comments. For "Marker 1" as the first marker, the
    // time takes 23 bytes and the name 23, so 54 in all.
    const std::size_t more = 8 + time.size() + name.size();
    // Stops rather than trying shorter markers further on, so the result counts an unbroken run
    // from the first marker, and a chapter's time and name go in together or not at all.
    if (size + more > room) break;
    size += more;
    comments.push_back(std::move(time));
    comments.push_back(std::move(name));
    ++taken;
  }
  return taken;
}

std::vector<Marker> VorbisComments::Chapters(std::uint32_t rate) const {
  struct Chapter {
    std::optional<double> seconds;
    std::string name;
  };
  // Ordered by number, which sets the order of the result. A name and its time may come in either
  // order, and a repeated one replaces the earlier.
  std::map<int, Chapter> chapters;
  for (const std::string& comment : comments) {
    const auto is = comment.find('=');
    if (is == std::string::npos) continue;
    std::string key = comment.substr(0, is);
    // The lambda takes unsigned char because toupper does not accept negative values, which bytes
    // above 127 can be as plain char.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    int number = 0;
    int used = 0;
    // The 10 are the seven letters and three digits: "CHAPTER001" passes, while "CHAPTER1" stops
    // at 8 and is skipped.
    if (std::sscanf(key.c_str(), "CHAPTER%3d%n", &number, &used) != 1 || used != 10) continue;
    const std::string rest = key.substr(10);
    const std::string value = comment.substr(is + 1);
    if (rest == "NAME") chapters[number].name = value;
    unsigned hours = 0, minutes = 0;
    double secs = 0;
    // "00:01:23.456" gives 60 + 23.456 = 83.456 seconds, which is frame 4005888 at a rate of
    // 48000.
    if (rest.empty() && std::sscanf(value.c_str(), "%u:%u:%lf", &hours, &minutes, &secs) == 3)
      chapters[number].seconds = hours * 3600.0 + minutes * 60.0 + secs;
  }
  std::vector<Marker> markers;
  for (const auto& [number, chapter] : chapters)
    if (chapter.seconds)
      markers.push_back(
          {std::llround(*chapter.seconds * rate),
           chapter.name.empty() ? "Chapter " + std::to_string(number) : chapter.name});
  return markers;
}

std::string VorbisComments::ChapterTime(std::int64_t frame, std::uint32_t rate) {
  // Multiplying first keeps the milliseconds in integer arithmetic: frame 4005900 at 48000 gives
  // 83456. A negative frame or a zero rate gives time zero.
  const std::int64_t ms = rate > 0 ? std::max<std::int64_t>(frame, 0) * 1000 / rate : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

} // namespace corbelle::platform
