/*
 * Keeps a whole tree as one map from full path to text and time, so a folder exists only as the
 * front part of some file's path. The methods all work on that map, and a rename first asks the
 * failure plan.
 */
#include "platform/system/folder/FakeFolder.h"

namespace corbelle::platform {

void FakeFolder::Add(const std::string& path, const std::string& text, std::time_t modified) {
  files_[path] = {text, modified};
}

std::vector<std::string> FakeFolder::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, file] : files_)
    paths.push_back(path);
  return paths;
}

std::vector<Folder::Entry> FakeFolder::Files(const std::string& folder) const {
  std::vector<Entry> entries;
  // The added slash keeps "/a" from matching "/ab/x"; with "/a/", "/a/b.wav" is listed as "b.wav"
  // and "/a/c/d.wav" is passed over.
  const std::string prefix = folder + "/";
  for (const auto& [path, file] : files_)
    if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos)
      entries.push_back(
          {path.substr(prefix.size()), static_cast<std::int64_t>(file.text.size()), file.modified});
  return entries;
}

bool FakeFolder::Rename(const std::string& from, const std::string& to, std::string& reason) {
  // Asked before the lookup, so a planned failure leaves the map untouched.
  if (plan_.Called(Call::Rename)) {
    reason = "Permission denied";
    return false;
  }
  const auto file = files_.find(from);
  if (file == files_.end() || files_.count(to) != 0) {
    reason = file == files_.end() ? "No such file or directory" : "File exists";
    return false;
  }
  files_[to] = file->second;
  files_.erase(from);
  return true;
}

std::optional<std::string> FakeFolder::ReadText(const std::string& path) const {
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return file->second.text;
}

} // namespace corbelle::platform
