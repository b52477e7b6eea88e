/*
 * Picks the default folder from the user's standard paths, asking the given FileSystem whether the
 * music folder is there.
 */
#include "app/FirstSaveFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace corbelle {

std::string FirstSaveFolder::Choose(const platform::FileSystem& files,
                                    const std::string& musicFolder, const std::string& homeFolder) {
  // Qt gives an empty path when it can't determine the location.
  if (!musicFolder.empty() && files.IsFolder(musicFolder)) return musicFolder;
  return homeFolder;
}

std::string FirstSaveFolder::ForUser(const platform::FileSystem& files) {
  return Choose(files,
                QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString(),
                QDir::homePath().toStdString());
}

} // namespace corbelle
