#include "support/ProcessMaps.h"

#include <fstream>

namespace corbelle::test {

bool IsMapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // The path is the last field; an anonymous mapping has none.
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(part, slash) != std::string::npos) return true;
  }
  return false;
}

} // namespace corbelle::test
