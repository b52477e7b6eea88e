/*
 * Builds the info text that is stored beside a trashed file; PercentEncoded keeps a newline or
 * other odd byte in the path from breaking the line-based format.
 */
#include "platform/system/trash/TrashInfo.h"

#include <array>

namespace corbelle::platform {

std::string TrashInfo::Text(const std::string& path, const std::tm& localTime) {
  std::array<char, 32> date{};
  std::strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &localTime);
  return "[Trash Info]\nPath=" + PercentEncoded(path) + "\nDeletionDate=" + date.data() + "\n";
}

std::string TrashInfo::PercentEncoded(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    // Unsigned, since a negative char would index outside kHex; "é" in UTF-8 is the bytes C3 A9
    // and becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    // In ASCII alone: the program's locale must not change a path's encoding.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xf];
    }
  }
  return encoded;
}

} // namespace corbelle::platform
