#include "settings/TakeName.h"
#include "platform/file/FakeFileSystem.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(TakeName, IsTheLocalTimeInTheFolderWithTheFileType) {
  platform::FakeFileSystem files;
  EXPECT_EQ(TakeName::Make(files, "/home/ann/Music", At(2026, 12, 16, 21, 0, 0), "wav"),
            "/home/ann/Music/Recording 2026-12-16 21-00-00.wav");
  EXPECT_EQ(TakeName::Make(files, "/", At(2027, 1, 2, 3, 4, 5), "flac"),
            "/Recording 2027-01-02 03-04-05.flac");
}

TEST(TakeName, ASecondTakeInTheSameSecondReplacesNothing) {
  platform::FakeFileSystem files;
  const auto t = At(2026, 12, 16, 21, 0, 0);
  files.AddFile("/m/Recording 2026-12-16 21-00-00.wav");
  files.AddFile("/m/Recording 2026-12-16 21-00-00 (2).wav");
  EXPECT_EQ(TakeName::Make(files, "/m/", t, "wav"), "/m/Recording 2026-12-16 21-00-00 (3).wav");
}

} // namespace
} // namespace corbelle
