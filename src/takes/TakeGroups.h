#pragma once

#include <string>
#include <vector>

namespace corbelle {

// The takes among a folder's file names: each sound file on its own, but the run of parts of a
// split take ("take-0001.wav", "take-0002.wav", ..., or "take.wav", "take-0002.wav", ... where
// the first kept the chosen name; numbered as PartName numbers them) under the name it was
// recorded as. Numbers that do not run from the first part on are names of their own.
class TakeGroups {
public:
  struct Group {
    std::string name;               // the take's name
    std::vector<std::string> parts; // file names, in order
  };

  static std::vector<Group> Of(const std::vector<std::string>& soundFiles);
  // The label file's name of a take's name: "take.wav" -> "take.txt".
  static std::string LabelName(const std::string& name);
  // The name of part `part` (from 1) of a take renamed to `name`, as the take names it now.
  static std::string PartAs(const Group& group, std::size_t part, const std::string& name);
};

} // namespace corbelle
