// Where the first save dialog opens: somewhere a take can be saved.
#include "app/FirstSaveFolder.h"
#include "platform/system/file/FakeFileSystem.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corbelle {
namespace {

namespace fs = std::filesystem;

TEST(FirstSaveFolder, TheMusicFolderWhereItExistsElseHome) {
  platform::FakeFileSystem files;
  // The only folder added, so /home/ann/Tunes is not found and the choice falls to /home/ann.
  files.AddFolder("/home/ann/Music");
  const struct {
    std::string music, expected;
  } cases[] = {
      {"/home/ann/Music", "/home/ann/Music"},
      {"/home/ann/Tunes", "/home/ann"}, // no such music folder
      {"", "/home/ann"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstSaveFolder::Choose(files, c.music, "/home/ann"), c.expected) << c.music;
}

TEST(FirstSaveFolder, TheUsersMusicFolderComesFromTheDesktopSettings) {
  test::TempDir dir;
  const fs::path home = dir.Path();
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Tunes");
  // $HOME is written as it stands, and the result must have the temporary home in its place. The
  // unnamed stream closes at the end of this statement, so the line is in the file before ForUser
  // runs.
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
  test::ScopedEnv environment;
  environment.Set("HOME", home);
  // A value from the machine running the test would point the lookup away from .config under this
  // home.
  environment.Unset("XDG_CONFIG_HOME");
  EXPECT_EQ(FirstSaveFolder::ForUser(platform::PosixFileSystem()), (home / "Tunes").string());
}

} // namespace
} // namespace corbelle
