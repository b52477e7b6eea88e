#pragma once

#include <ctime>
#include <string>

namespace corbelle::platform {

// The text of a trash's info file (".trashinfo"), as the freedesktop trash layout has it:
// the file's original path, percent-encoded like a URL's path, and the local time of deletion.
class TrashInfo {
public:
  // path: absolute for the home trash, relative to the volume's top folder for a volume's trash.
  static std::string Text(const std::string& path, const std::tm& localTime);
  // Every byte but the URL's unreserved characters and "/" as %XX.
  static std::string PercentEncoded(const std::string& path);
};

} // namespace corbelle::platform
