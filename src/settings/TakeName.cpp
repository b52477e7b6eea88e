/*
 * Builds a take's path from folder, time stamp and type, then counts up from 2 while the file
 * system reports the name as taken.
 */
#include "settings/TakeName.h"

#include <array>

namespace corbelle {

std::string TakeName::Make(const platform::FileSystem& files, const std::string& folder,
                           const std::tm& local, const std::string& fileType) {
  std::array<char, 64> stamp{};
  const std::size_t length =
      std::strftime(stamp.data(), stamp.size(), "Recording %Y-%m-%d %H-%M-%S", &local);
  // A folder such as "/" already ends in a slash and gets no second one.
  const std::string stem =
      folder + (folder.ends_with('/') ? "" : "/") + std::string(stamp.data(), length);
  std::string name = stem + "." + fileType;
  for (int n = 2; files.Exists(name); ++n)
    name = stem + " (" + std::to_string(n) + ")." + fileType;
  return name;
}

} // namespace corbelle
