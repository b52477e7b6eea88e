/*
 * Lets a test lay out files with Add, run code through the Folder interface and check the outcome
 * with Paths; both sides share one map, so a rename shows in the next listing.
 */
#pragma once

#include "platform/system/FailurePlan.h"
#include "platform/system/folder/Folder.h"

#include <map>

namespace corbelle::platform {

// Folders in memory: files by their full paths, each with its text; a chosen rename fails.
class FakeFolder final : public Folder {
public:
  enum class Call { Rename };

  void Add(const std::string& path, const std::string& text = "", std::time_t modified = 0);
  void Remove(const std::string& path) { files_.erase(path); }
  FailurePlan<Call>& Plan() { return plan_; }
  // Sorted by path, as the map keeps them.
  std::vector<std::string> Paths() const;

  std::vector<Entry> Files(const std::string& folder) const override;
  bool Rename(const std::string& from, const std::string& to, std::string& reason) override;
  // True for a file's full path alone; a folder holding files answers false.
  bool Exists(const std::string& path) const override { return files_.count(path) != 0; }
  std::optional<std::string> ReadText(const std::string& path) const override;

private:
  struct File {
    std::string text;
    std::time_t modified;
  };
  std::map<std::string, File> files_;
  FailurePlan<Call> plan_;
};

} // namespace corbelle::platform
