/*
 * Answers each call straight from the file system and keeps nothing between calls, so a listing
 * may be stale once returned. Listing and reading follow links to regular files, while the
 * existence check looks at the name itself.
 */
#include "platform/system/folder/PosixFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corbelle::platform {

namespace {
// Label files are a few lines; anything larger is no label file.
constexpr std::int64_t kTextLimit = 16 << 20;
} // namespace

std::vector<Folder::Entry> PosixFolder::Files(const std::string& folder) const {
  std::vector<Entry> files;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    const std::string name = entry->d_name;
    // A file removed since readdir, or a link that leads nowhere, fails stat and is skipped.
    if (name == "." || name == ".." || stat((folder + "/" + name).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    files.push_back({name, static_cast<std::int64_t>(st.st_size), st.st_mtime});
  }
  closedir(dir);
  return files;
}

bool PosixFolder::Rename(const std::string& from, const std::string& to, std::string& reason) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

bool PosixFolder::Exists(const std::string& path) const {
  struct stat st {};
  // lstat, so a broken link still counts as a taken name, as it does for Rename.
  return lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> PosixFolder::ReadText(const std::string& path) const {
  struct stat st {};
  // Checked before the open, which could wait on a pipe; exactly 16,777,216 bytes still passes.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kTextLimit)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace corbelle::platform
