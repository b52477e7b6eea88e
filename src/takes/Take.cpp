/*
 * Lists a take's files, its parts before its label file.
 */
#include "takes/Take.h"

namespace corbelle {

std::vector<std::string> Take::Files() const {
  std::vector<std::string> files = parts;
  if (!labels.empty()) files.push_back(labels);
  return files;
}

} // namespace corbelle
