// The file backend on the local file system.
#include "EncoderTestSupport.h"

#include "platform/file/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corbelle::platform {
namespace {

using Origin = File::Origin;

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
