#include "engine/PartName.h"

#include <cstdio>

namespace corbelle {

namespace {

// The name with "-" and the number before its extension.
std::string Numbered(const std::string& name, const std::string& number) {
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  // A dot in a folder's name, or one that starts a hidden file's, is no extension.
  const bool extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  if (!extension) return name + "-" + number;
  return name.substr(0, dot) + "-" + number + name.substr(dot);
}

std::string Digits(int width, int part) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, part);
  return text;
}

// Earlier versions numbered parts with three digits at least.
std::string EarlierVersionName(const std::string& name, int part) {
  return Numbered(name, Digits(3, part));
}

} // namespace

std::string PartName(const std::string& name, int part) {
  std::string nines;
  int width = 4;
  // The numbers of each width stop short of a leading 9, which the next width begins with.
  for (long long end = 9000; part >= end; end *= 10) {
    nines += '9';
    ++width;
  }
  return Numbered(name, nines + Digits(width, part));
}

std::vector<std::string> EarlierParts(const platform::FileSystem& files, const std::string& name) {
  std::vector<std::string> parts;
  for (int part = 1;; ++part) {
    bool found = false;
    for (const std::string& candidate : {PartName(name, part), EarlierVersionName(name, part)}) {
      if (!files.Exists(candidate) || files.IsFolder(candidate) ||
          (!parts.empty() && parts.back() == candidate))
        continue;
      parts.push_back(candidate);
      found = true;
    }
    if (!found && part > 1) return parts;
  }
}

std::string DescribeParts(const std::vector<std::string>& parts) {
  if (parts.empty()) return {};
  if (parts.size() == 1) return parts.front() + ", a part of an earlier take";
  const std::string& last = parts.back();
  return parts.front() + " to " + last.substr(last.find_last_of('/') + 1) + ", the " +
         std::to_string(parts.size()) + " parts of an earlier take";
}

} // namespace corbelle
