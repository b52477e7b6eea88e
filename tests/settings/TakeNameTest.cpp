/*
 * Checks the path built for a new take from a folder, a local time and a file extension, with a
 * fake file system deciding which names are already taken.
 */
#include "settings/TakeName.h"
#include "platform/system/file/FakeFileSystem.h"
#include "support/LocalTime.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using test::LocalDate;

TEST(TakeName, IsTheLocalTimeInTheFolderWithTheFileType) {
  platform::FakeFileSystem files;
  EXPECT_EQ(TakeName::Make(files, "/home/ann/Music", LocalDate(2026, 12, 16, 21, 0, 0), "wav"),
            "/home/ann/Music/Recording 2026-12-16 21-00-00.wav");
  EXPECT_EQ(TakeName::Make(files, "/", LocalDate(2027, 1, 2, 3, 4, 5), "flac"),
            "/Recording 2027-01-02 03-04-05.flac");
}

TEST(TakeName, ASecondTakeInTheSameSecondReplacesNothing) {
  platform::FakeFileSystem files;
  const auto t = LocalDate(2026, 12, 16, 21, 0, 0);
  files.AddFile("/m/Recording 2026-12-16 21-00-00.wav");
  files.AddFile("/m/Recording 2026-12-16 21-00-00 (2).wav");
  // The plain name and (2) both exist, so the number goes on to 3. The folder's trailing slash is
  // not doubled.
  EXPECT_EQ(TakeName::Make(files, "/m/", t, "wav"), "/m/Recording 2026-12-16 21-00-00 (3).wav");
}

} // namespace
} // namespace corbelle
