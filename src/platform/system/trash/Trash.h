#pragma once

#include <string>

namespace corbelle::platform {

// The desktop's trash, where a file manager's "move to trash" puts files: a file moved there can
// be restored from the file manager, with its place and the time it was deleted.
class Trash {
public:
  virtual ~Trash() = default;

  // Moves the file (or symbolic link) into the trash, under a name of its own there, with its
  // original place and the time. False, with the reason in the user's words, when it cannot; the
  // file is then where it was, whole.
  virtual bool Move(const std::string& path, std::string& reason) = 0;
};

} // namespace corbelle::platform
