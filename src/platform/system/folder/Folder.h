#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// What the takes window asks of the recordings folder: its plain files, a rename, a small text.
class Folder {
public:
  struct Entry {
    std::string name; // in the folder, without it
    std::int64_t bytes = 0;
    std::time_t modified = 0;
  };

  virtual ~Folder() = default;
  // The plain files in the folder (links followed), in no order; empty where it cannot be read.
  virtual std::vector<Entry> Files(const std::string& folder) const = 0;
  // Renames a file; never replaces one: false, with the reason, where to exists.
  virtual bool Rename(const std::string& from, const std::string& to, std::string& reason) = 0;
  virtual bool Exists(const std::string& path) const = 0;
  // A small text file whole; nothing where it cannot be read.
  virtual std::optional<std::string> ReadText(const std::string& path) const = 0;
};

} // namespace corbelle::platform
