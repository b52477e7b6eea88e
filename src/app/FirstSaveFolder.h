#pragma once

#include "platform/file/FileSystem.h"

#include <string>

namespace corbelle {

// The folder the save dialog falls back to before the user has chosen one. The program's own
// folder is the classic choice, but an installed program lives in a folder its users cannot
// write to, and a dialog opened there offers a place where nothing can be saved.
class FirstSaveFolder {
public:
  // The program's folder when a file can be created there; else the music folder when it
  // exists; else the home folder.
  static std::string Choose(const platform::FileSystem& files, const std::string& programFolder,
                            const std::string& musicFolder, const std::string& homeFolder);
  // Choose with this user's music folder (XDG_MUSIC_DIR of the desktop's settings) and home.
  static std::string ForUser(const platform::FileSystem& files, const std::string& programFolder);
};

} // namespace corbelle
