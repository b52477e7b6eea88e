#pragma once

#include "platform/system/file/FileSystem.h"

#include <string>

namespace corbelle {

// Where takes go and the save dialog opens before the user has chosen a folder. Never the
// program's own folder: an installed program lives in /usr/bin, which only root may write to,
// and a take there is lost among the programs.
class FirstSaveFolder {
public:
  // The music folder when it exists; else the home folder.
  static std::string Choose(const platform::FileSystem& files, const std::string& musicFolder,
                            const std::string& homeFolder);
  // Choose with this user's music folder (XDG_MUSIC_DIR of the desktop's settings) and home.
  static std::string ForUser(const platform::FileSystem& files);
};

} // namespace corbelle
