#include "engine/PartName.h"

#include <cstdio>

namespace corbelle {

std::string PartName(const std::string& name, int part) {
  char number[16];
  std::snprintf(number, sizeof number, "-%03d", part);
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  // A dot in a folder's name, or one that starts a hidden file's, is no extension.
  const bool extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  if (!extension) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

} // namespace corbelle
