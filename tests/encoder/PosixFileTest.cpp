// The file backend on the local file system.
#include "EncoderTestSupport.h"

#include "platform/file/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace corbelle::platform {
namespace {

using Origin = File::Origin;

// What the save dialog asks before it opens a folder or replaces a file.
TEST(PosixFileTest, ExistsAndIsFolderFollowLinksAndTakeAClosingSlash) {
  test::TempDir dir;
  test::WriteBytes(dir.File("take.wav"), {1});
  ASSERT_EQ(0, ::symlink(dir.Path().c_str(), dir.File("to-folder").c_str()));
  ASSERT_EQ(0, ::symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()));
  const struct {
    std::string name;
    bool exists;
    bool folder;
  } cases[] = {
      {dir.Path(), true, true},
      {dir.Path() + "/", true, true},
      {dir.File("take.wav"), true, false},
      {dir.File("take.wav") + "/", false, false},
      {dir.File("to-folder"), true, true},
      {dir.File("dangling"), false, false},
      {dir.File("gone"), false, false},
      {"", false, false},
  };
  PosixFileSystem files;
  for (const auto& c : cases) {
    EXPECT_EQ(files.Exists(c.name), c.exists) << "'" << c.name << "'";
    EXPECT_EQ(files.IsFolder(c.name), c.folder) << "'" << c.name << "'";
  }
}

TEST(PosixFileTest, WritesSeeksAndMeasuresWithSixtyFourBitOffsets) {
  test::TempDir dir;
  const std::string path = dir.File("f.bin");
  test::WriteBytes(path, std::vector<std::uint8_t>(10, 0xFF));
  PosixFileSystem files;
  auto file = files.CreateAlways(path);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, file->Size()); // emptied

  const std::uint8_t bytes[] = {1, 2, 3, 4};
  EXPECT_EQ(4, file->Write(bytes, 4));
  EXPECT_EQ(4, file->Position());
  EXPECT_EQ(1, file->Seek(1, Origin::Begin));
  EXPECT_EQ(2, file->Write(bytes, 2));
  EXPECT_EQ(2, file->Seek(-1, Origin::Current));
  EXPECT_EQ(4, file->Seek(0, Origin::End));

  constexpr std::int64_t kFiveGiB = std::int64_t{5} << 30; // sparse: no disk space taken
  EXPECT_EQ(kFiveGiB, file->Seek(kFiveGiB, Origin::Begin));
  EXPECT_EQ(1, file->Write(bytes, 1));
  EXPECT_EQ(kFiveGiB + 1, file->Size());
  EXPECT_EQ(kFiveGiB + 1, file->Position());
  EXPECT_TRUE(file->Close());

  EXPECT_FALSE(file->Close());
  EXPECT_EQ(-1, file->Write(bytes, 1));
  EXPECT_EQ(-1, file->Size());
  EXPECT_EQ(-1, file->Seek(0, Origin::Begin));
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  EXPECT_EQ(std::string("\x01\x01\x02\x04", 4), std::string(head, 4));
}

TEST(PosixFileTest, RefusedCreateAndFailedWrite) {
  test::TempDir dir;
  PosixFileSystem files;
  EXPECT_EQ(nullptr, files.CreateAlways(dir.File("no/such/folder.wav")));
  EXPECT_EQ(nullptr, files.CreateAlways(dir.Path())); // a folder

  auto full = files.CreateAlways("/dev/full");
  ASSERT_NE(nullptr, full);
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(-1, full->Write(bytes, 2));
  EXPECT_EQ(0, full->Write(bytes, 0));
}

} // namespace
} // namespace corbelle::platform
