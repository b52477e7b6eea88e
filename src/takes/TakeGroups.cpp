#include "takes/TakeGroups.h"

#include "engine/PartName.h"
#include "engine/TakeMarkers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace corbelle {

namespace {

struct Numbered {
  std::string name; // the take's
  int part;
};

// "take-0002.wav" -> {"take.wav", 2} where PartName (or the earlier three digits) names it so.
std::optional<Numbered> PartOf(const std::string& file) {
  const auto dot = file.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  const std::string extension = stem.size() == file.size() ? "" : file.substr(dot);
  const auto dash = stem.find_last_of('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == stem.size()) return std::nullopt;
  const std::string digits = stem.substr(dash + 1);
  if (digits.size() > 12 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  const std::string name = stem.substr(0, dash) + extension;
  // Past 8999 the number carries a 9 for each digit it grew by.
  const auto nines = std::min(digits.find_first_not_of('9'), digits.size() - 1);
  for (const std::size_t skip : {std::size_t{0}, nines}) {
    const int part = std::stoi(digits.substr(skip));
    if (part > 0 && PartName(name, part) == file) return Numbered{name, part};
  }
  if (digits.size() == 3) return Numbered{name, std::stoi(digits)};
  return std::nullopt;
}

} // namespace

std::vector<TakeGroups::Group> TakeGroups::Of(const std::vector<std::string>& soundFiles) {
  const std::set<std::string> files(soundFiles.begin(), soundFiles.end());
  std::map<std::string, std::map<int, std::string>> numbered;
  for (const std::string& file : files)
    if (const auto part = PartOf(file); part && part->part > 0)
      numbered[part->name].emplace(part->part, file);

  std::set<std::string> grouped;
  std::vector<Group> groups;
  for (auto& [name, parts] : numbered) {
    // The first part under the chosen name, where the numbers start at 2.
    if (!parts.empty() && parts.begin()->first == 2 && files.count(name) != 0)
      parts.emplace(1, name);
    Group group{name, {}};
    int expected = 1;
    for (const auto& [number, file] : parts) {
      if (number != expected++) break;
      group.parts.push_back(file);
    }
    if (group.parts.empty()) continue;
    grouped.insert(group.parts.begin(), group.parts.end());
    groups.push_back(std::move(group));
  }
  for (const std::string& file : files)
    if (grouped.count(file) == 0) groups.push_back({file, {file}});
  return groups;
}

// The name the recorder gives it.
std::string TakeGroups::LabelName(const std::string& name) {
  return TakeMarkers::LabelFileName(name);
}

std::string TakeGroups::PartAs(const Group& group, std::size_t part, const std::string& name) {
  if (group.parts.size() == 1 && group.parts.front() == group.name) return name;
  // A first part that kept the chosen name keeps the new one.
  if (part == 1 && group.parts.front() == group.name) return name;
  return PartName(name, static_cast<int>(part));
}

} // namespace corbelle
