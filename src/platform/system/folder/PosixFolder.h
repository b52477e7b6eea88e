#pragma once

#include "platform/system/folder/Folder.h"

namespace corbelle::platform {

class PosixFolder final : public Folder {
public:
  std::vector<Entry> Files(const std::string& folder) const override;
  // Through renameat2's no-replace, so a file made meanwhile under the new name is kept.
  bool Rename(const std::string& from, const std::string& to, std::string& reason) override;
  bool Exists(const std::string& path) const override;
  std::optional<std::string> ReadText(const std::string& path) const override;
};

} // namespace corbelle::platform
